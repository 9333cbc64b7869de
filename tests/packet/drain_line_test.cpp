// The wait for a quiet line after a transfer: leftovers of the receiver are
// thrown away until a tenth of a second passes without any, ten seconds at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "packet/download_steps.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "support/fake_clock.h"

namespace satchel {
namespace {

// A line on which the receiver keeps sending until a moment of the fake
// clock: whatever arrived since the last purge waits to be read.
class TrailingLink final : public serial::Link {
 public:
  TrailingLink(platform::FakeClock& clock, long long sends_until_ms, bool carrier)
      : clock_(clock), until_ms_(sends_until_ms), carrier_(carrier) {}

  int purges = 0;

  bool Activate() override { return true; }
  void PurgeOutput() override {}
  void PurgeInput() override {
    ++purges;
    purged_at_ms_ = clock_.waited_ms();
  }
  void SetFlowControl(bool) override {}
  void SetRate(long) override {}
  void SetDtr(bool) override {}
  bool CarrierDetect() override { return carrier_; }
  void WriteBlock(std::string_view) override {}
  void Flush() override {}
  int Peek() override { return purged_at_ms_ < std::min(clock_.waited_ms(), until_ms_) ? '*' : -1; }
  int Receive() override { return Peek(); }
  void Deinitialise() override {}
  int ChildDescriptor() const override { return -1; }
  int PollDescriptor() const override { return -1; }

 private:
  platform::FakeClock& clock_;
  long long until_ms_;
  bool carrier_;
  long long purged_at_ms_ = 0;
};

TEST(DrainLine, WaitsForATenthOfASecondOfQuietAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    long long sends_until_ms;
    bool carrier;
    long long min_wait_ms, max_wait_ms;
  };
  constexpr long long kForever = 1'000'000;
  for (const Case& c : {Case{"quiet line", 0, true, 100, 100},
                        Case{"leftovers for 1.7 s", 1700, true, 1800, 1900},
                        Case{"receiver never stops", kForever, true, 10'000, 10'100},
                        Case{"caller hung up", kForever, false, 0, 100}}) {
    SCOPED_TRACE(c.name);
    platform::FakeClock clock;
    TrailingLink link(clock, c.sends_until_ms, c.carrier);
    std::unique_ptr<platform::LocalConsole> console = platform::LocalConsole::Headless();
    Session s{clock, link, *console};
    DrainLine(s);
    EXPECT_GE(clock.waited_ms(), c.min_wait_ms);
    EXPECT_LE(clock.waited_ms(), c.max_wait_ms);
    EXPECT_EQ(link.Peek(), -1);  // the next prompt's answer starts clean
    EXPECT_GE(link.purges, 2);
  }
}

}  // namespace
}  // namespace satchel
