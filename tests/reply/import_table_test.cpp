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
    std::string all;
    for (int i = 0; i < c.lines; ++i) {
      const std::string to = testing::Padded("TO " + std::to_string(i), 25);
      const std::string subject = testing::Padded(i == 0 ? c.subject : "Hello", 25);
      table.Add(testing::Padded("Conference", 25), to, subject);
      all += testing::Padded("Conference", 25) + "  " + to + "  " + subject + "\r\n";
    }
    table.Show(f.s);

    platform::Screen whole = before;
    whole.SetAttr(f.s.term.LocalColour);
    whole.WriteText(all);
    EXPECT_TRUE(screen.SaveCells() == whole.SaveCells()) << screen.Dump() << "\n---\n" << whole.Dump();
    EXPECT_EQ(screen.row(), whole.row());
    EXPECT_EQ(screen.col(), whole.col());
  }
  f.console.screen().SetWindow(top, bottom);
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
