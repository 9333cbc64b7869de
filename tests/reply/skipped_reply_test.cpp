// The line of a reply the import does not store: the table of reasons, and
// the line as both screens get it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reply/skipped_reply.h"
#include "reply_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::UploadFixture;

// Checks both wordings of each reason, then puts them into sets, which refuse a second equal
// entry. Two reasons with the same words therefore fail, even if the table repeats them too.
TEST(SkippedReply, EveryReasonHasItsOwnShortText) {
  const struct {
    SkipReason reason;
    const char* text;
    const char* brief;
  } cases[] = {
      {SkipReason::MayNotPost, "not stored: you may not post in this conference", "may not post"},
      {SkipReason::ConferenceUnavailable, "not stored: conference unavailable", "no such conference"},
      {SkipReason::TooLong, "not stored: too long", "too long"},
      {SkipReason::BaseDamaged, "not stored: base damaged", "base damaged"},
      {SkipReason::BaseFull, "not stored: base full", "base full"},
      {SkipReason::BaseLocked, "not stored: base locked by another node", "base locked"},
      {SkipReason::WriteFailed, "not stored: the base could not be written", "base not written"},
      {SkipReason::AlreadyStored, "not stored: already stored", "already stored"},
  };
  std::set<std::string_view> seen, seen_brief;
  for (const auto& c : cases) {
    EXPECT_EQ(SkipReasonText(c.reason), c.text);
    EXPECT_EQ(SkipReasonShort(c.reason), c.brief);
    EXPECT_TRUE(seen.insert(SkipReasonText(c.reason)).second) << c.text;
    EXPECT_TRUE(seen_brief.insert(SkipReasonShort(c.reason)).second) << c.brief;
    // The list after the total gives the reason what its other columns leave.
    EXPECT_LE(std::string_view(c.brief).size(), 18u) << c.brief;
  }
}

// The line is conference, To and reason, two blanks apart. The reason takes the Subject's place,
// so "Hello" is not on the line but is kept in the record.
TEST(SkippedReply, TheLineHasTheTablesColumnsAndTheReasonInRed) {
  UploadFixture f;
  ASSERT_TRUE(f.s.term.GraphicsMode);
  const std::string yellow = f.s.term.ColourSequences[static_cast<int>(TextColour::Yellow)];
  const std::string red = f.s.term.ColourSequences[static_cast<int>(TextColour::Red)];
  const std::string to = testing::Padded("ANNE OTHER", 25);
  // Conference 3 is shown by its name. Numbers the sample node has no conference for, here 4, -1
  // and 123456789, are shown as # and the number.
  const struct {
    long long conference;
    const char* column;
  } cases[] = {{3, "Programming"}, {4, "#4"}, {-1, "#-1"}, {123456789, "#123456789"}};
  ImportScreen screen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // Drops what the session's start or the case before has sent, so that the comparison below
    // sees this line's bytes alone.
    f.link.TakeSent();
    const std::size_t before = screen.not_stored.size();

    ShowSkippedReply(f.s, screen, c.conference, to, testing::Padded("Hello", 25), SkipReason::BaseFull);

    // 25 + 2 + 25 + 2 = 54 characters come before the reason, and the colour changes from yellow
    // to red at that cut. The reason is 21 characters long, within the column's 25, so it stays on
    // the line.
    const std::string line = testing::Padded(c.column, 25) + "  " + to + "  not stored: base full";
    EXPECT_EQ(f.link.TakeSent(), yellow + line.substr(0, 54) + red + line.substr(54) + "\r\n");
    ASSERT_EQ(screen.not_stored.size(), before + 1);
    // The record has the addressee and subject without their padding, and the brief reason instead
    // of the line's.
    const NotStoredReply& kept = screen.not_stored.back();
    EXPECT_EQ(kept.conference, c.conference);
    EXPECT_EQ(kept.to, "ANNE OTHER");
    EXPECT_EQ(kept.subject, "Hello");
    EXPECT_EQ(kept.reason, "base full");
    // This is the console's screen and hides the ImportScreen of the same name. The line end has
    // moved the cursor down, so the line is one row above it.
    const platform::Screen& screen = f.console.screen();
    EXPECT_EQ(screen.RowText(screen.row() - 1).substr(0, line.size()), line);
  }
}

// A result that fits the Subject column's 25 characters stays there; a
// longer one goes under the To column on lines of its own, broken between
// words, so that no line reaches the 80th column.
TEST(SkippedReply, AResultTooLongForTheSubjectColumnGoesOnItsOwnIndentedLines) {
  const std::string columns = testing::Padded("Programming", 25) + "  " + testing::Padded("SATCHEL", 25) + "  ";
  // When the result moves down, the first line ends with the addressee, without the blanks that
  // pad its column.
  const std::string head = "Programming                SATCHEL";
  const std::string indent(27, ' ');
  // Text under the To column starts after 27 blanks, which leaves 79 - 27 = 52 characters. In the
  // last case the words up to "number" are exactly 52, so "and" begins the next line.
  const struct {
    const char* result;
    std::vector<std::string> lines;
  } cases[] = {
      {"not stored: base damaged", {columns + "not stored: base damaged"}},
      {"unknown command", {columns + "unknown command"}},
      {"1234567890123456789012345", {columns + "1234567890123456789012345"}},  // exactly 79
      {"ADD: added to your packets", {head, indent + "ADD: added to your packets"}},
      {"not stored: you may not post in this conference",
       {head, indent + "not stored: you may not post in this conference"}},
      {"a: refused: not a conference number", {head, indent + "a: refused: not a conference number"}},
      {"not stored: the base could not be written", {head, indent + "not stored: the base could not be written"}},
      {"not stored: already stored", {head, indent + "not stored: already stored"}},  // 80 in the Subject column
      {"ADD: refused: the first line is not a message number and more words here",
       {head, indent + "ADD: refused: the first line is not a message number", indent + "and more words here"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const std::vector<std::string> lines = ResultLines("Programming", "SATCHEL", c.result);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  }
}

// Shown on both screens, the reason on its own line is still the refusal's
// colour and the To line the table's.
TEST(SkippedReply, AReasonOnItsOwnLineKeepsTheWarningColour) {
  UploadFixture f;
  const std::string yellow = f.s.term.ColourSequences[static_cast<int>(TextColour::Yellow)];
  const std::string red = f.s.term.ColourSequences[static_cast<int>(TextColour::Red)];
  f.link.TakeSent();
  ImportScreen screen;
  // The reason is 47 characters, over the column's 25, so it moves down. Red is sent after the
  // first line's end and before the indent.
  ShowSkippedReply(f.s, screen, 2, testing::Padded("ALL", 25), testing::Padded("Hi", 25), SkipReason::MayNotPost);
  EXPECT_EQ(f.link.TakeSent(), yellow + testing::Padded("Sysop Talk", 25) + "  ALL\r\n" + red +
                                   std::string(27, ' ') + "not stored: you may not post in this conference\r\n");
}

}  // namespace
}  // namespace satchel
