// Local time through the CRT's thread-safe call.
#include <time.h>

#include "app/platform/local_time.h"

namespace app_logic::platform {

std::tm local_calendar_time(std::time_t moment) {
  std::tm result{};
  localtime_s(&result, &moment);
  return result;
}

}  // namespace app_logic::platform
