// The carrier readings of the caller's line.
#include "serial/fossil.h"

#include <gtest/gtest.h>

#include <vector>

#include "serial/no_link.h"

namespace satchel {
namespace {

// A line whose carrier readings are scripted and counted.
class CarrierScript final : public serial::NoLink {
 public:
  // Given out in order, one for each call; once they run out, every further call reads as no
  // carrier.
  std::vector<bool> readings;
  std::size_t taken = 0;
  bool CarrierDetect() override {
    bool on = taken < readings.size() && readings[taken];
    // Counted even past the end of the script, so a reading too many shows up in the total.
    ++taken;
    return on;
  }
  bool Activate() override { return true; }
};

TEST(CarrierPresent, UpToFiveReadingsAndNoneInLocalMode) {
  struct Case {
    bool local;
    std::vector<bool> readings;
    bool present;
    std::size_t taken;
  };
  // The last case puts a carrier in sixth place: the answer must be false with 5 taken, so the
  // sixth is never asked for. A local session takes 0.
  const Case cases[] = {
      {true, {false, false, false, false, false}, true, 0},
      {false, {true}, true, 1},
      {false, {false, false, false, false, true}, true, 5},
      {false, {false, false, false, false, false, true}, false, 5},
  };
  for (const Case& k : cases) {
    CarrierScript line;
    line.readings = k.readings;
    EXPECT_EQ(CarrierPresent(line, k.local), k.present);
    EXPECT_EQ(line.taken, k.taken);
  }
}

}  // namespace
}  // namespace satchel
