// The small text helpers: two-digit fields and case-blind ASCII.
#include "common/text.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

TEST(TwoDigits, LastTwoDigitsZeroPadded) {
  struct Case {
    long n;
    const char* text;
  };
  const Case cases[] = {{0, "00"}, {7, "07"}, {59, "59"}, {99, "99"}, {100, "00"}, {2026, "26"}, {-5, "95"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.n), c.text) << c.n;
}

TEST(UpperAscii, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(UpperAscii("abc XYZ 123 \x84\xE1"), "ABC XYZ 123 \x84\xE1");
  EXPECT_TRUE(SameUpperAscii("Sysop", "SYSOP"));
  EXPECT_FALSE(SameUpperAscii("Sysop", "SYSOPS"));
  EXPECT_FALSE(SameUpperAscii("\x84", "\x8E"));  // a CP437 letter is not folded
}

}  // namespace
}  // namespace satchel
