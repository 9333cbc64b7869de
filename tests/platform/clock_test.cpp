// The fake clock moves only when the door waits; the real one tells the time.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/clock.h"
#include "support/fake_clock.h"

namespace satchel::platform {
namespace {

// Checks that the fake clock turns waits into time without sleeping, and that the real clock gives
// plausible readings and tells an empty pipe from a filled one.
TEST(Clock, FakeClockAdvancesOnWaitsAndWrapsAtMidnight) {
  FakeClock clock({23, 59, 58}, {2026, 12, 22});
  clock.WaitSeconds(1);
  EXPECT_EQ(FormatClock(clock.Now()), "23:59:59");
  int fds[] = {0};
  EXPECT_FALSE(clock.WaitForInput(fds, 1500));
  // From 23:59:58, waits of 1000 and 1500 ms end half a second past midnight. The format drops the
  // half second, and the date stays at 22.
  EXPECT_EQ(FormatClock(clock.Now()), "00:00:00");
  EXPECT_EQ(clock.waited_ms(), 2500);
  EXPECT_EQ(clock.Today().day, 22);
}

TEST(Clock, RealClockReadsTimeAndReportsReadyInput) {
  RealClock clock;
  const TimeOfDay t = clock.Now();
  EXPECT_GE(t.SecondOfDay(), 0);
  EXPECT_LT(t.SecondOfDay(), 86400);
  EXPECT_GE(clock.Today().year, 2024);

  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  int fds[] = {p[0]};
  EXPECT_FALSE(clock.WaitForInput(fds, 0));
  ASSERT_EQ(::write(p[1], "x", 1), 1);
  EXPECT_TRUE(clock.WaitForInput(fds, 1000));
  ::close(p[0]);
  ::close(p[1]);
}

// A clock set to start at a time reads that time (within the second the
// test may cross); what is not hh:mm:ss is refused.
TEST(Clock, ARealClockStartsAtTheTimeItIsSetTo) {
  const std::optional<long long> offset = OffsetToStartAt("10:00:50");
  ASSERT_TRUE(offset.has_value());
  RealClock clock(*offset);
  const int second = clock.Now().SecondOfDay();
  EXPECT_GE(second, (TimeOfDay{10, 0, 50}.SecondOfDay()));
  EXPECT_LE(second, (TimeOfDay{10, 0, 51}.SecondOfDay()));
  for (const char* bad : {"", "10:00", "24:00:00", "10:60:00", "10:00:5x", "10-00-50", " 10:00:50", "10:00:500"})
    EXPECT_FALSE(OffsetToStartAt(bad).has_value()) << bad;
}

}  // namespace
}  // namespace satchel::platform
