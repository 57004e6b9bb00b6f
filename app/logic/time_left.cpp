// Time-left estimates.
#include "app/logic/time_left.h"

#include <algorithm>

#include "app/logic/catalogue.h"

namespace app_logic {

std::optional<std::chrono::seconds> TimeLeft::estimate(std::int64_t done, std::int64_t total,
                                                       Clock::time_point now) const {
  // Rejecting a `done` of zero or less also protects the division below.
  if (!start_ || done <= 0 || done >= total) return std::nullopt;
  const auto elapsed = now - *start_;
  if (elapsed < ESTIMATE_AFTER) return std::nullopt;
  const double per_unit = std::chrono::duration<double>(elapsed).count() / double(done);
  const double left = per_unit * double(total - done);
  // The cast truncates, so adding 0.999 first rounds up: 12.3 becomes 13.299, then 13.
  return std::chrono::seconds(static_cast<std::int64_t>(left + 0.999));
}

std::string time_left_text(std::chrono::seconds left, std::string_view language) {
  const std::int64_t seconds = std::max<std::int64_t>(left.count(), 1);
  // Integer division rounds up to a multiple of five: 41 gives 45, 40 stays 40.
  const std::int64_t fives = (seconds + 4) / 5 * 5;
  // 56 to 59 seconds round up to 60, so they take the minutes branch and give 1.
  if (fives < 60) return catalogue::tr(language, "time_left_seconds", {{"seconds", fives}});
  return catalogue::tr(language, "time_left_minutes", {{"minutes", (seconds + 59) / 60}});
}

}  // namespace app_logic
