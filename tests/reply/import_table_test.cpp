// The import's table: on the local screen, every cell, colour and the
// cursor as writing each line would leave them; for the caller, the colour
// before every line, all in one write.
#include <gtest/gtest.h>

#include <string>

#include "reply/import_table.h"
#include "reply_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::UploadFixture;

TEST(ImportTable, TheLocalScreenEndsAsIfEveryLineWereWritten) {
  const struct {
    const char* name;
    int row, col, lines;
    std::string subject;  // of the first line; the others say "Hello"
    int top = 1, bottom = 23;  // the window
  } cases[] = {
      {"one line at the top", 1, 1, 1, "Hello"},
      {"a few in the middle", 8, 1, 5, "Hello"},
      {"exactly to the bottom", 8, 1, 15, "Hello"},
      {"more than the window from the middle", 8, 1, 60, "Hello"},
      {"more than the window from the bottom", 23, 1, 60, "Hello"},
      {"more than the window from the top", 1, 1, 24, "Hello"},
      {"not from the first column", 23, 9, 60, "Hello"},
      {"below the window", 25, 1, 60, "Hello"},
      {"a form feed in a subject", 23, 1, 60, "Form\ffeed"},
      {"a line feed in a subject", 23, 1, 60, "Line\nfeed"},
      {"a carriage return in the last line's window", 8, 1, 5, "Car\rriage"},
      // Enough lines to scroll every row off, from where the cursor is.
      {"one short of replacing the window", 8, 1, 15 + 23 - 1, "Hello"},
      {"just replacing the window", 8, 1, 15 + 23, "Hello"},
      {"just replacing it from the bottom", 23, 1, 23, "Hello"},
      {"replacing a small window", 7, 1, 12, "Hello", 5, 10},
      {"replacing a window of one row", 12, 1, 3, "Hello", 12, 12},
  };
  UploadFixture f;
  const int top = f.console.screen().window_top(), bottom = f.console.screen().window_bottom();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Screen& screen = f.console.screen();
    for (int r = 1; r <= platform::Screen::kRows; ++r) screen.PutDirect(r, 1, std::string(80, 'o'), 0x1F);
    screen.SetWindow(c.top, c.bottom);
    screen.MoveCursor(c.row, c.col);
    const platform::Screen before = screen;

    ImportTable table;
    for (int i = 0; i < c.lines; ++i)
      table.Add(testing::Padded("Conference", 25), testing::Padded("TO " + std::to_string(i), 25),
                testing::Padded(i == 0 ? c.subject : "Hello", 25));
    table.Show(f.s);

    // Every line written, the caller's fields as the caller's text.
    platform::Screen whole = before;
    whole.SetAttr(f.s.term.LocalColour);
    for (int i = 0; i < c.lines; ++i) {
      whole.WriteText(testing::Padded("Conference", 25) + "  ");
      whole.WriteShown(testing::Padded("TO " + std::to_string(i), 25));
      whole.WriteText("  ");
      whole.WriteShown(testing::Padded(i == 0 ? c.subject : "Hello", 25));
      whole.WriteText("\r\n");
    }

    EXPECT_TRUE(screen.SaveCells() == whole.SaveCells()) << screen.Dump() << "\n---\n" << whole.Dump();
    EXPECT_EQ(screen.row(), whole.row());
    EXPECT_EQ(screen.col(), whole.col());
  }
  f.console.screen().SetWindow(top, bottom);
}

// A caller's To and Subject may hold any byte: on the local screen the
// controls are symbols, as the PC shows them, and what was above the table
// stays; the caller's own copy is what they sent.
TEST(ImportTable, ControlCharactersACallerWroteAreDrawnNotActedOn) {
  const struct {
    const char* name;
    std::string subject;
    const char* shown;  // how the subject's start is drawn
  } cases[] = {
      {"form feed", "Form\ffeed", "Form\u2640feed"},
      {"carriage return", "Over\rwritten", "Over\u266Awritten"},
      {"clear screen sequence", "\x1B[2JGone", "\u2190[2JGone"},
      {"line feed and backspace", "Line\n\bfeed", "Line\u25D9\u25D8feed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UploadFixture f;
    platform::Screen& screen = f.console.screen();
    screen.MoveCursor(5, 1);
    screen.WriteText("EARLIER LINE\r\n");
    ImportTable table;
    const std::string to = testing::Padded("ANNE\f", 25), subject = testing::Padded(c.subject, 25);
    table.Add(testing::Padded("Conference", 25), to, subject);
    const std::size_t sent = f.link.sent.size();
    table.Show(f.s);
    EXPECT_EQ(screen.RowText(5).substr(0, 12), "EARLIER LINE");
    EXPECT_EQ(screen.row(), 7);
    const std::string row = screen.RowText(6);
    EXPECT_NE(row.find("ANNE\u2640"), std::string::npos) << row;
    EXPECT_NE(row.find(c.shown), std::string::npos) << row;
    EXPECT_NE(f.link.sent.find(to + "  " + subject + "\r\n", sent), std::string::npos) << "the caller's copy as sent";
  }
}

TEST(ImportTable, TheCallerGetsTheColourBeforeEveryLine) {
  UploadFixture f;
  if (!f.s.term.GraphicsMode) ToggleGraphics(f.s);
  const std::string yellow(ColourSequence(f.s, kImportTableColour));
  ASSERT_FALSE(yellow.empty());
  SetColour(f.s, TextColour::Red);
  ImportTable table;
  std::string want;
  for (const char* to : {"ANNE", "BOB", "CLAIRE"}) {
    const std::string line =
        testing::Padded("Conference", 25) + "  " + testing::Padded(to, 25) + "  " + testing::Padded("Hello", 25);
    table.Add(testing::Padded("Conference", 25), testing::Padded(to, 25), testing::Padded("Hello", 25));
    want += yellow + line + "\r\n";
  }
  table.KeepFirst(2);
  want.resize(want.rfind(yellow));
  const std::size_t before = f.link.sent.size();
  int writes = 0;
  f.link.on_write = [&] { ++writes; };
  table.Show(f.s);
  f.link.on_write = nullptr;
  EXPECT_EQ(f.link.sent.substr(before), want);
  EXPECT_EQ(writes, 1) << "the table goes out in one write, its first colour in it";
  EXPECT_EQ(f.s.term.CurrentColour, yellow);
}

}  // namespace
}  // namespace satchel
