// MBF numbers: the examples in both directions, fractions and bad lengths.
#include <gtest/gtest.h>

#include "host/mbf.h"
#include "mkbbs/sim_message_base.h"

namespace satchel {
namespace {

// Compares LongToMbf and MbfToLong with byte strings spelled out through B, then feeds the decoder
// values that no whole number encodes to. The last byte is the exponent, biased by 128, and the
// top bit of the third byte is the sign, standing where the implied leading 1 of the mantissa
// would be.
Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

struct MbfCase {
  std::int32_t value;
  Bytes bytes;
};

TEST(Mbf, ExamplesConvertBothWays) {
  // For 100, 0x87 gives exponent 7 and 0x48 with the leading bit restored is 0xC8, so 200/256 *
  // 2^7 = 100.
  const MbfCase cases[] = {
      {0, B({0x00, 0x00, 0x00, 0x00})},    {1, B({0x00, 0x00, 0x00, 0x81})},
      {2, B({0x00, 0x00, 0x00, 0x82})},    {100, B({0x00, 0x00, 0x48, 0x87})},
      {-5, B({0x00, 0x00, 0xA0, 0x83})},   {3, B({0x00, 0x00, 0x40, 0x82})},
      {10, B({0x00, 0x00, 0x20, 0x84})},   {130, B({0x00, 0x00, 0x02, 0x88})},
      {1000, B({0x00, 0x00, 0x7A, 0x8A})}, {16777216, B({0x00, 0x00, 0x00, 0x99})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(LongToMbf(c.value), c.bytes);
    EXPECT_EQ(MbfToLong(c.bytes), c.value);
    // The imitation's own conversion agrees, so fixtures and door match.
    EXPECT_EQ(hostsim::SimMbf(c.value), c.bytes);
    EXPECT_EQ(hostsim::SimMbfValue(c.bytes), c.value);
  }
}

TEST(Mbf, FractionsTruncateAndBadInputGivesZero) {
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x20, 0x81})), 1);  // 1.25
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x00, 0x80})), 0);  // 0.5
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0xA0, 0x82})), -2);  // -2.5, toward zero
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x81})), 0);         // 3 bytes
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x00, 0x81, 0x00})), 0);
  EXPECT_EQ(MbfToLong(B({0xFF, 0xFF, 0x7F, 0x00})), 0);   // exponent 0
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x00, 0xA0})), 0);   // 2^31: out of range
  EXPECT_EQ(MbfToLong(B({0x00, 0x00, 0x00, 0x9F})), 1 << 30);
}

// The mantissa holds 24 bits and the rest is cut, not rounded: 2147483647 needs 31 bits, loses the
// low 7 and comes back 127 smaller.
TEST(Mbf, LargeValuesLoseOnlyTheirLowBits) {
  EXPECT_EQ(MbfToLong(LongToMbf(16777217)), 16777216);
  EXPECT_EQ(MbfToLong(LongToMbf(-16777219)), -16777218);
  EXPECT_EQ(MbfToLong(LongToMbf(2147483647)), 2147483520);
}

}  // namespace
}  // namespace satchel
