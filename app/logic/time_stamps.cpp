// Time stamps in names and in JSON files.
#include "app/logic/time_stamps.h"

#include <cstdio>
#include <ctime>

#include "app/platform/local_time.h"

namespace app_logic {

std::string local_time_stamp(TimePoint moment) {
  // Flooring first drops the fraction towards the past, whichever way to_time_t would round it.
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
  const std::tm local = platform::local_calendar_time(seconds);
  char text[32];
  // The tm fields count years from 1900 and months from 0, hence the two additions.
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string utc_iso_time(TimePoint moment) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(moment);
  // Floor, unlike a truncating cast, keeps the time of day non-negative before 1970: one
  // microsecond before the epoch falls on the previous day at 23:59:59.999999.
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss<microseconds> time{micros - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::string result = text;
  const long long fraction = time.subseconds().count();
  if (fraction != 0) {
    // `text` can be reused because `result` holds its own copy. The zero padding keeps the place
    // value: 1234 microseconds become ".001234".
    std::snprintf(text, sizeof text, ".%06lld", fraction);
    result += text;
  }
  return result + "+00:00";
}

}  // namespace app_logic
