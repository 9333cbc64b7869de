// The line of a reply the import does not store: the table of reasons, and
// the line as both screens get it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "reply/skipped_reply.h"
#include "reply_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::UploadFixture;

// Checks the fixed text of each listed reason, then the row drawn for a reply that was not stored.
// ShowSkippedReply does two things in one call: it draws the row on the line and on the node's
// screen, and it adds one to the session's count of replies not stored, so both are compared for
// each case.
TEST(SkippedReply, EveryReasonHasItsOwnShortText) {
  const struct {
    SkipReason reason;
    const char* text;
  } cases[] = {
      {SkipReason::MayNotPost, "not stored: you may not post in this conference"},
      {SkipReason::ConferenceUnavailable, "not stored: conference unavailable"},
      {SkipReason::TooLong, "not stored: too long"},
      {SkipReason::BaseDamaged, "not stored: base damaged"},
      {SkipReason::BaseFull, "not stored: base full"},
      {SkipReason::BaseLocked, "not stored: base locked by another node"},
      {SkipReason::WriteFailed, "not stored: the base could not be written"},
  };
  // Inserting a text already in the set fails, which catches two reasons with the same wording.
  std::set<std::string_view> seen;
  for (const auto& c : cases) {
    EXPECT_EQ(SkipReasonText(c.reason), c.text);
    EXPECT_TRUE(seen.insert(SkipReasonText(c.reason)).second) << c.text;
  }
}

TEST(SkippedReply, TheLineHasTheTablesColumnsAndTheReasonInRed) {
  UploadFixture f;
  // The expected bytes contain colour sequences, so the test makes sense only in graphics mode.
  ASSERT_TRUE(f.s.term.GraphicsMode);
  const std::string yellow = f.s.term.ColourSequences[static_cast<int>(TextColour::Yellow)];
  const std::string red = f.s.term.ColourSequences[static_cast<int>(TextColour::Red)];
  const std::string to = testing::Padded("ANNE OTHER", 25);
  const struct {
    long long conference;
    const char* column;
  } cases[] = {{3, "Programming"}, {4, "#4"}, {-1, "#-1"}, {123456789, "#123456789"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // Empties what was sent before, so the comparison below sees this one row alone.
    f.link.TakeSent();
    const int before = f.s.reply.NotStoredCount;

    ShowSkippedReply(f.s, c.conference, to, SkipReason::BaseFull);

    const std::string line = testing::Padded(c.column, 25) + "  " + to + "  not stored: base full";
    // 54 is 25 + 2 + 25 + 2: both columns and their gaps are yellow, and red starts at the first
    // letter of the reason.
    EXPECT_EQ(f.link.TakeSent(), yellow + line.substr(0, 54) + red + line.substr(54) + "\r\n");
    EXPECT_EQ(f.s.reply.NotStoredCount, before + 1);
    const platform::Screen& screen = f.console.screen();
    // The line end has moved the cursor down, so the row is the one above it. The comparison stops
    // at the text's length, leaving out the rest of the screen row.
    EXPECT_EQ(screen.RowText(screen.row() - 1).substr(0, line.size()), line);
  }
}

}  // namespace
}  // namespace satchel
