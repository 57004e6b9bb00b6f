// The two time-stamp forms of the reports and the clean library: local time in
// file and folder names, UTC inside JSON files. The clock is a parameter, so
// tests fix the time. Qt-free.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace app_logic {

using TimePoint = std::chrono::system_clock::time_point;
using Clock = std::function<TimePoint()>;

// The system clock.
inline TimePoint system_now() { return std::chrono::system_clock::now(); }

// The local time of `moment` as YYYYMMDD_HHMMSS (24-hour clock), for file names.
std::string local_time_stamp(TimePoint moment);

// The UTC time of `moment` in ISO 8601 extended form: 2025-03-01T13:25:30+00:00,
// with a full stop and six digits of microseconds before the offset only when
// these are not zero (2025-03-01T13:25:30.123456+00:00).
std::string utc_iso_time(TimePoint moment);

}  // namespace app_logic
