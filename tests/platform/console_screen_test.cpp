// The door's screen writer, direct cell writes, save and restore, the dump.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/local_console.h"

namespace satchel::platform {
namespace {

std::string Trimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows 1-23 numbered, rows 24-25 the status lines.
void FillScreen(Screen& screen) {
  for (int r = 1; r <= 23; ++r) screen.PutDirect(r, 1, "row " + std::to_string(r), 0x07);
  screen.PutDirect(24, 1, "status one", 0x70);
  screen.PutDirect(25, 1, "status two", 0x70);
}

TEST(ConsoleScreen, LineFeedAtRowTwentyThreeScrollsOnlyTheTextWindow) {
  Screen screen;
  FillScreen(screen);
  screen.SetAttr(0x0E);
  screen.MoveCursor(23, 1);
  screen.WriteText("next\r\nlast");
  EXPECT_EQ(Trimmed(screen, 1), "row 2");
  EXPECT_EQ(Trimmed(screen, 22), "next23");  // "row 23" moved up, overwritten in part
  EXPECT_EQ(Trimmed(screen, 23), "last");
  EXPECT_EQ(screen.At(23, 5), (Cell{' ', 0x0E}));
  EXPECT_EQ(Trimmed(screen, 24), "status one");
  EXPECT_EQ(Trimmed(screen, 25), "status two");
  EXPECT_EQ(screen.At(24, 1).attr, 0x70);
  EXPECT_EQ(screen.row(), 23);
  EXPECT_EQ(screen.col(), 5);
}

TEST(ConsoleScreen, WrapAtColumnEightyScrollsAtTheWindowBottom) {
  Screen screen;
  FillScreen(screen);
  screen.MoveCursor(23, 79);
  screen.WriteText("XYZ");
  EXPECT_EQ(screen.RowText(22).substr(78), "XY");
  EXPECT_EQ(Trimmed(screen, 23), "Z");
  EXPECT_EQ(Trimmed(screen, 24), "status one");
  EXPECT_EQ(screen.col(), 2);
}

TEST(ConsoleScreen, ControlCharacters) {
  Screen screen;
  screen.MoveCursor(5, 1);
  screen.WriteText("abc\b\bX\a\rY\nZ");
  EXPECT_EQ(Trimmed(screen, 5), "YXc");
  EXPECT_EQ(Trimmed(screen, 6), " Z");  // LF keeps the column
  EXPECT_EQ(screen.col(), 3);
  screen.MoveCursor(6, 1);
  screen.WriteText("\b\b");
  EXPECT_EQ(screen.col(), 1);
}

TEST(ConsoleScreen, FormFeedClearsTheWindowAndHomes) {
  Screen screen;
  FillScreen(screen);
  screen.SetAttr(0x0B);
  screen.MoveCursor(12, 30);
  screen.WriteText("\fA");
  EXPECT_EQ(Trimmed(screen, 1), "A");
  EXPECT_EQ(screen.At(1, 1), (Cell{'A', 0x0B}));
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(Trimmed(screen, r), "") << r;
  EXPECT_EQ(screen.At(23, 80).attr, 0x0B);
  EXPECT_EQ(Trimmed(screen, 24), "status one");

  // With the whole screen as the window the status lines go too.
  screen.SetWindow(1, 25);
  screen.WriteText("\f");
  EXPECT_EQ(screen.Dump(), std::string(25, '\n'));
}

TEST(ConsoleScreen, DirectWritesLeaveTheCursorAlone) {
  Screen screen;
  screen.MoveCursor(3, 4);
  screen.PutDirect(24, 74, "12:34", 0x70);
  screen.PutDirect(24, 76, ":", 0xF0);
  EXPECT_EQ(screen.At(24, 75), (Cell{'2', 0x70}));
  EXPECT_EQ(screen.At(24, 76), (Cell{':', 0xF0}));
  screen.PutDirect(25, 78, "long text", 0x70);  // stops at the end of the screen
  EXPECT_EQ(screen.RowText(25).substr(77), "lon");
  screen.PutDirect(0, 1, "x", 0x70);  // off the screen: nothing
  screen.PutDirect(1, 81, "x", 0x70);
  EXPECT_EQ(Trimmed(screen, 1), "");

  screen.PutCharsKeepAttr(24, 74, "  ");
  EXPECT_EQ(screen.At(24, 74), (Cell{' ', 0x70}));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 4);
}

TEST(ConsoleScreen, ClearBlankScrollAndErase) {
  Screen screen;
  FillScreen(screen);
  screen.ClearRows(2, 3, 0x1F);
  EXPECT_EQ(Trimmed(screen, 2), "");
  EXPECT_EQ(screen.At(3, 80).attr, 0x1F);
  EXPECT_EQ(Trimmed(screen, 4), "row 4");

  screen.BlankRows(24, 25);
  EXPECT_EQ(screen.At(24, 1), (Cell{' ', 0x70}));

  screen.ScrollUp(4, 6, 0x4E);
  EXPECT_EQ(Trimmed(screen, 4), "row 5");
  EXPECT_EQ(Trimmed(screen, 5), "row 6");
  EXPECT_EQ(screen.At(6, 1), (Cell{' ', 0x4E}));
  EXPECT_EQ(Trimmed(screen, 7), "row 7");

  screen.MoveCursor(8, 3);
  screen.SetAttr(0x02);
  screen.EraseToEndOfLine();
  EXPECT_EQ(Trimmed(screen, 8), "ro");
  EXPECT_EQ(screen.At(8, 3), (Cell{' ', 0x02}));
  EXPECT_EQ(screen.At(8, 2).attr, 0x07);
}

TEST(ConsoleScreen, SaveAndRestoreEveryCell) {
  Screen screen;
  FillScreen(screen);
  std::vector<Cell> saved = screen.SaveCells();
  ASSERT_EQ(saved.size(), 25u * 80u);
  std::string before = screen.Dump();

  screen.SetWindow(1, 25);
  screen.SetAttr(0x0F);
  screen.WriteText("\fshell output");
  EXPECT_NE(screen.Dump(), before);

  screen.RestoreCells(saved);
  EXPECT_EQ(screen.Dump(), before);
  EXPECT_EQ(screen.At(25, 1), (Cell{'s', 0x70}));
  EXPECT_EQ(screen.At(1, 1), (Cell{'r', 0x07}));
}

TEST(ConsoleScreen, CursorAndWindowAreClamped) {
  Screen screen;
  screen.MoveCursor(0, 200);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 80);
  screen.SetWindow(30, 2);
  EXPECT_EQ(screen.window_top(), 25);
  EXPECT_EQ(screen.window_bottom(), 25);
}

TEST(ConsoleScreen, GenerationMovesWithEveryChange) {
  Screen screen;
  const Screen& view = screen;
  unsigned long g = screen.generation();
  (void)view.At(1, 1);
  (void)view.RowText(1);
  EXPECT_EQ(screen.generation(), g);
  screen.WriteText("a");
  EXPECT_GT(screen.generation(), g);
  g = screen.generation();
  screen.PutDirect(24, 1, "b", 0x70);
  EXPECT_GT(screen.generation(), g);
  g = screen.generation();
  screen.MoveCursor(2, 2);
  EXPECT_GT(screen.generation(), g);
}

TEST(ConsoleScreen, RowsAreShownAsUnicode) {
  Screen screen;
  screen.PutDirect(1, 1, std::string("\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x01\x03", 15), 0x07);
  screen.PutDirect(2, 1, std::string("a\0b", 3), 0x07);
  EXPECT_EQ(Trimmed(screen, 1), "╔═╗ ░▒▓█ étΘ ☺♥");
  EXPECT_EQ(Trimmed(screen, 2), "a b");
  std::string dump = screen.Dump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "╔═╗ ░▒▓█ étΘ ☺♥");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

TEST(ConsoleScreen, CodePageTableIsComplete) {
  std::set<char32_t> seen;
  for (int ch = 1; ch < 256; ++ch) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_NE(u, 0u) << ch;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 255u);  // no two bytes share a character
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'\u2502');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\u2500");
}

}  // namespace
}  // namespace satchel::platform
