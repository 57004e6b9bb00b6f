// The estimate of the time a running job still needs, and its text, for the
// label beside the progress bar. No Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app_logic {

// No estimate is shown during a job's first seconds: the pace is not known yet.
inline constexpr std::chrono::seconds ESTIMATE_AFTER{3};

// The time left of a job whose units (files) are done one after another.
class TimeLeft {
 public:
  using Clock = std::chrono::steady_clock;

  // The job's first unit starts at `now`.
  void start(Clock::time_point now) { start_ = now; }
  // The time left at the pace since the start: nullopt before start, within
  // ESTIMATE_AFTER of it, while no unit is done, or once all are.
  std::optional<std::chrono::seconds> estimate(std::int64_t done, std::int64_t total,
                                               Clock::time_point now) const;

 private:
  std::optional<Clock::time_point> start_;
};

// "about 40 s left" under a minute (rounded up to 5 seconds), else "about
// 3 min left" (rounded up to whole minutes), in `language`.
std::string time_left_text(std::chrono::seconds left, std::string_view language);

}  // namespace app_logic
