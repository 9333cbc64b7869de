// The small text helpers: two-digit fields, case-blind ASCII and a
// caller's written number.
#include "common/text.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

TEST(TwoDigits, LastTwoDigitsZeroPadded) {
  struct Case {
    long n;
    const char* text;
  };
  // Only the last two digits count, so 100 gives 00; a negative number wraps up from 100, so -5
  // gives 95 with no sign.
  const Case cases[] = {{0, "00"}, {7, "07"}, {59, "59"}, {99, "99"}, {100, "00"}, {2026, "26"}, {-5, "95"}};
  for (const Case& c : cases) EXPECT_EQ(TwoDigits(c.n), c.text) << c.n;
}

TEST(UpperAscii, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(UpperAscii("abc XYZ 123 \x84\xE1"), "ABC XYZ 123 \x84\xE1");
  EXPECT_TRUE(SameUpperAscii("Sysop", "SYSOP"));
  // A matching start is not enough: the lengths must agree too.
  EXPECT_FALSE(SameUpperAscii("Sysop", "SYSOPS"));
  EXPECT_FALSE(SameUpperAscii("\x84", "\x8E"));  // a CP437 letter is not folded
}

TEST(WrittenNumber, DigitsWithBlanksAroundAndNothingElse) {
  struct Case {
    const char* text;
    // The two readers differ on a minus sign: WrittenNumber returns -3, while ReadCount answers
    // Negative.
    std::optional<long long> value;
    NumberRead read;
  };
  // Twenty nines overflow a long long, so the result stops at the cap and still reads as Good.
  const Case cases[] = {
      {"42", 42, NumberRead::Good},
      {"  7\t ", 7, NumberRead::Good},
      {"007", 7, NumberRead::Good},
      {"-3", -3, NumberRead::Negative},
      {"99999999999999999999", kWrittenNumberCap, NumberRead::Good},
      {"", std::nullopt, NumberRead::NotANumber},
      {"-", std::nullopt, NumberRead::NotANumber},
      {"4 2", std::nullopt, NumberRead::NotANumber},
      {"42x", std::nullopt, NumberRead::NotANumber},
      {"+5", std::nullopt, NumberRead::NotANumber},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenNumber(c.text), c.value) << c.text;
    // No Good row expects -1, so a ReadCount that stores nothing is caught below.
    long long value = -1;
    EXPECT_EQ(ReadCount(c.text, value), c.read) << c.text;
    // Rows without a number hold nullopt, which must not be dereferenced.
    if (c.read == NumberRead::Good) {
      EXPECT_EQ(value, *c.value) << c.text;
    }
  }
}

// A message longer than a line breaks between words; a word wider than a
// line is cut, and the blanks at a break go.
TEST(WrapWords, BreaksBetweenWordsWithinTheWidth) {
  const struct {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"exactly ten", 11, {"exactly ten"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"two  blanks between", 5, {"two", "blank", "s", "betwe", "en"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"ends in a blank ", 9, {"ends in a", "blank "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = WrapWords(c.text, c.width);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(line.size(), c.width);
  }
}

}  // namespace
}  // namespace satchel
