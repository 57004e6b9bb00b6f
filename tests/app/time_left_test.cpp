// The time left of a running job, beside the progress bar.
#include "app/logic/time_left.h"

#include <gtest/gtest.h>

namespace app_logic {
namespace {

using namespace std::chrono_literals;

TEST(TimeLeft, EstimatesFromThePaceAfterTheFirstSeconds) {
  const TimeLeft::Clock::time_point t0{};
  TimeLeft left;
  EXPECT_EQ(left.estimate(10, 100, t0 + 10s), std::nullopt);  // not started
  left.start(t0);
  EXPECT_EQ(left.estimate(50, 100, t0 + 2s), std::nullopt);   // too early
  EXPECT_EQ(left.estimate(0, 100, t0 + 5s), std::nullopt);    // nothing done yet
  EXPECT_EQ(left.estimate(100, 100, t0 + 5s), std::nullopt);  // all done
  EXPECT_EQ(left.estimate(25, 100, t0 + 3s), std::optional(9s));
  EXPECT_EQ(left.estimate(10, 1000, t0 + 4s), std::optional(396s));
  // A fraction of a second left counts as one second.
  EXPECT_EQ(left.estimate(999, 1000, t0 + 10s), std::optional(1s));
}

TEST(TimeLeft, SecondsInFivesUnderAMinuteThenWholeMinutes) {
  struct Case {
    std::chrono::seconds left;
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {0s, "en", "about 5 s left"},    {1s, "en", "about 5 s left"},
      {41s, "en", "about 45 s left"},  {55s, "en", "about 55 s left"},
      {56s, "en", "about 1 min left"}, {60s, "en", "about 1 min left"},
      {61s, "en", "about 2 min left"}, {396s, "nl", "nog ongeveer 7 min"},
      {20s, "de", "noch etwa 20 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left.count());
    EXPECT_EQ(time_left_text(c.left, c.language), c.text);
  }
}

}  // namespace
}  // namespace app_logic
