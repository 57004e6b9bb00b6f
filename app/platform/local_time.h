// The local calendar time of a moment, by the platform's time-zone rules. Qt-free.
#pragma once

#include <ctime>

namespace app_logic::platform {

// The broken-down local time of `moment` (seconds since the epoch). Any thread may call.
std::tm local_calendar_time(std::time_t moment);

}  // namespace app_logic::platform
