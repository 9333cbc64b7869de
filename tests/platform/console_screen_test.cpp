// The door's screen writer, direct cell writes, save and restore, the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/local_console.h"

namespace satchel::platform {
namespace {

// Exercises Screen without the interpreter: WriteText moves a cursor and scrolls inside the
// window, while the direct calls change cells by position. Many tests start from FillScreen's
// numbered rows, so the text shows which row moved where, and read back through this helper, which
// drops trailing blanks and turns a blank row into "". The last two tests compare every cell,
// against an untouched copy or against a second screen written one byte at a time.
std::string Trimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows 1-23 numbered, rows 24-25 the status lines.
void FillScreen(Screen& screen) {
  for (int r = 1; r <= 23; ++r) screen.PutDirect(r, 1, "row " + std::to_string(r), 0x07);
  // The status rows use 0x70 and the numbered rows 0x07, so a mix-up shows in the colour as well
  // as the text.
  screen.PutDirect(24, 1, "status one", 0x70);
  screen.PutDirect(25, 1, "status two", 0x70);
}

TEST(ConsoleScreen, LineFeedAtRowTwentyThreeScrollsOnlyTheTextWindow) {
  Screen screen;
  FillScreen(screen);
  screen.SetAttr(0x0E);
  screen.MoveCursor(23, 1);
  // "next" covers the first four characters of "row 23", leaving "next23"; the line feed then
  // scrolls it to row 22, and "last" starts the new row 23.
  screen.WriteText("next\r\nlast");
  EXPECT_EQ(Trimmed(screen, 1), "row 2");
  EXPECT_EQ(Trimmed(screen, 22), "next23");  // "row 23" moved up, overwritten in part
  EXPECT_EQ(Trimmed(screen, 23), "last");
  // The row that scrolls in is filled with the current attribute, not with that of the old text.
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
  // X and Y fill columns 79 and 80, and Z goes to column 1 of the row scrolled in.
  screen.WriteText("XYZ");
  EXPECT_EQ(screen.RowText(22).substr(78), "XY");
  EXPECT_EQ(Trimmed(screen, 23), "Z");
  EXPECT_EQ(Trimmed(screen, 24), "status one");
  EXPECT_EQ(screen.col(), 2);
}

TEST(ConsoleScreen, ControlCharacters) {
  Screen screen;
  screen.MoveCursor(5, 1);
  // After abc the cursor is on column 4. Two backspaces take it to column 2, where X replaces b;
  // the return lets Y replace a; the line feed goes down at column 2, where Z lands.
  screen.WriteText("abc\b\bX\a\rY\nZ");
  EXPECT_EQ(Trimmed(screen, 5), "YXc");
  EXPECT_EQ(Trimmed(screen, 6), " Z");  // LF keeps the column
  EXPECT_EQ(screen.col(), 3);
  screen.MoveCursor(6, 1);
  // Backspace stops at column 1.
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
  // The cleared cells take the current attribute up to the window's last corner.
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
  // 0xF0 is 0x70 with the blink bit, set on the colon's cell alone.
  screen.PutDirect(24, 76, ":", 0xF0);
  EXPECT_EQ(screen.At(24, 75), (Cell{'2', 0x70}));
  EXPECT_EQ(screen.At(24, 76), (Cell{':', 0xF0}));
  // Only columns 78-80 remain on the last row, so three characters are kept.
  screen.PutDirect(25, 78, "long text", 0x70);  // stops at the end of the screen
  EXPECT_EQ(screen.RowText(25).substr(77), "lon");
  screen.PutDirect(0, 1, "x", 0x70);  // off the screen: nothing
  screen.PutDirect(1, 81, "x", 0x70);
  EXPECT_EQ(Trimmed(screen, 1), "");

  // This writer replaces characters only: the blank that covers the 1 keeps 0x70.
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

  // Unlike ClearRows, BlankRows takes no attribute and leaves each cell's colour as it was.
  screen.BlankRows(24, 25);
  EXPECT_EQ(screen.At(24, 1), (Cell{' ', 0x70}));

  // Both ends are included: rows 5 and 6 move up to 4 and 5, row 6 is filled with 0x4E, and row 7
  // stays.
  screen.ScrollUp(4, 6, 0x4E);
  EXPECT_EQ(Trimmed(screen, 4), "row 5");
  EXPECT_EQ(Trimmed(screen, 5), "row 6");
  EXPECT_EQ(screen.At(6, 1), (Cell{' ', 0x4E}));
  EXPECT_EQ(Trimmed(screen, 7), "row 7");

  screen.MoveCursor(8, 3);
  screen.SetAttr(0x02);
  // The erase starts at the cursor's own cell, so column 3 is blanked and "ro" remains.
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

  // The window is widened so that the form feed wipes the status rows too; the restore then has
  // all 25 rows to bring back.
  screen.SetWindow(1, 25);
  screen.SetAttr(0x0F);
  screen.WriteText("\fshell output");
  EXPECT_NE(screen.Dump(), before);

  screen.RestoreCells(saved);
  EXPECT_EQ(screen.Dump(), before);
  // Dump compares text only, so colours are checked on single cells.
  EXPECT_EQ(screen.At(25, 1), (Cell{'s', 0x70}));
  EXPECT_EQ(screen.At(1, 1), (Cell{'r', 0x07}));
}

TEST(ConsoleScreen, CursorAndWindowAreClamped) {
  Screen screen;
  screen.MoveCursor(0, 200);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 80);
  // The top is clamped to 25, and a bottom above it is raised to match, which keeps the window at
  // least one row high.
  screen.SetWindow(30, 2);
  EXPECT_EQ(screen.window_top(), 25);
  EXPECT_EQ(screen.window_bottom(), 25);
}

TEST(ConsoleScreen, GenerationMovesWithEveryChange) {
  Screen screen;
  // Reading through a const reference picks the const At; the other one returns a cell that can be
  // written.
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
  // A cursor move changes no cell but must still count as a change.
  screen.MoveCursor(2, 2);
  EXPECT_GT(screen.generation(), g);
}

TEST(ConsoleScreen, RowsAreShownAsUnicode) {
  Screen screen;
  screen.PutDirect(1, 1, std::string("\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x01\x03", 15), 0x07);
  // The explicit length keeps the zero byte inside the string; it is shown as a blank.
  screen.PutDirect(2, 1, std::string("a\0b", 3), 0x07);
  EXPECT_EQ(Trimmed(screen, 1), "╔═╗ ░▒▓█ étΘ ☺♥");
  EXPECT_EQ(Trimmed(screen, 2), "a b");
  std::string dump = screen.Dump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "╔═╗ ░▒▓█ étΘ ☺♥");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

TEST(ConsoleScreen, CodePageTableIsComplete) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shares the blank with 0x20 and would break the count of distinct
  // characters.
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
  // 0xFF maps to the no-break space, which keeps it distinct from 0x20.
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\u2500");
}

// Direct writes, row clears and erases cover exactly their cells, at every
// length the writers take in pieces, CP437 bytes included; nothing around
// them changes.
TEST(ConsoleScreen, DirectWritesClearsAndErasesSetExactlyTheirCells) {
  // The character depends on row plus column and the attribute on the row, so a cell differs from
  // its neighbours and a write that lands one off is noticed.
  auto patterned = [] {
    Screen screen;
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int c = 1; c <= Screen::kCols; ++c)
        screen.At(r, c) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), static_cast<std::uint8_t>(r)};
    return screen;
  };
  // The range is counted from 0 along the rows, with the end left out, and want receives the
  // offset inside it. Row 10, column 7 is 9 * 80 + 6 = 726.
  auto expect_only = [](const Screen& got, const Screen& before, int from, int to, auto want) {
    for (int i = 0; i < Screen::kRows * Screen::kCols; ++i) {
      const int r = i / Screen::kCols + 1, c = i % Screen::kCols + 1;
      const Cell expected = i >= from && i < to ? want(i - from) : before.At(r, c);
      if (!(got.At(r, c) == expected)) {
        ADD_FAILURE() << "row " << r << ", column " << c;
        // One wrong cell is enough to report; a shifted write would otherwise give hundreds of
        // failures.
        return;
      }
    }
  };
  std::string text;
  // Bytes from 0x80 up alternate with capitals, so both halves of the code page pass through every
  // longer write.
  for (int i = 0; i < 200; ++i) text += static_cast<char>(i % 2 == 0 ? 0x80 + i % 128 : 'A' + i % 26);
  for (int col : {1, 7, 65}) {
    // The lengths sit on and beside 16 and 32, and around a full row of 80. Text runs on into the
    // next rows: 200 characters from column 65 of row 10 end in row 13.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 79u, 80u, 200u}) {
      SCOPED_TRACE("column " + std::to_string(col) + ", " + std::to_string(n) + " characters");
      const Screen before = patterned();
      Screen screen = before;
      screen.PutDirect(10, col, std::string_view(text).substr(0, n), 0x4E);
      const int from = 9 * Screen::kCols + col - 1;
      const int to = std::min(from + static_cast<int>(n), Screen::kRows * Screen::kCols);
      expect_only(screen, before, from, to,
                  [&](int k) { return Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]), 0x4E}; });
    }
  }
  for (const auto& [r1, r2] : {std::pair{3, 3}, {5, 9}, {1, 25}}) {
    SCOPED_TRACE("rows " + std::to_string(r1) + " to " + std::to_string(r2));
    const Screen before = patterned();
    Screen screen = before;
    screen.ClearRows(r1, r2, 0x1F);
    expect_only(screen, before, (r1 - 1) * Screen::kCols, r2 * Screen::kCols, [](int) { return Cell{' ', 0x1F}; });
  }
  // Column 80 is the shortest erase, a single cell.
  for (int col : {1, 7, 65, 80}) {
    SCOPED_TRACE("erased from column " + std::to_string(col));
    const Screen before = patterned();
    Screen screen = before;
    screen.MoveCursor(12, col);
    screen.SetAttr(0x2A);
    screen.EraseToEndOfLine();
    expect_only(screen, before, 11 * Screen::kCols + col - 1, 12 * Screen::kCols, [](int) { return Cell{' ', 0x2A}; });
  }
}

// A long text is written in one go as the import's table is; the screen
// must end as it would after the same bytes one at a time.
TEST(ConsoleScreen, ALongTextEndsAsItsBytesOneByOneWould) {
  std::string table;
  for (int i = 0; i < 200; ++i) table += "line " + std::to_string(i) + "\r\n";
  std::string wrapped;  // lines of 80 and of 100 characters wrap
  // The lines of 100 wrap once and leave 20 characters on the next row; those of 80 end exactly on
  // the last column, just before their own line end.
  for (int i = 0; i < 60; ++i) wrapped += std::string(i % 2 ? 80 : 100, static_cast<char>('a' + i % 26)) + "\r\n";
  struct Case {
    const char* label;
    std::string text;
    int top, bottom, row, col;  // window, then cursor
  };
  const Case cases[] = {
      {"table from the top", table, 1, 23, 1, 1},
      {"table from the bottom, mid-line", table, 1, 23, 23, 40},
      {"table in a small window", table, 5, 10, 7, 3},
      {"wrapping lines", wrapped, 1, 23, 12, 1},
      {"a form feed, backspaces and bells early", "x\f\b\a" + table + "end", 1, 23, 3, 1},
      {"line feeds without carriage returns", std::string(100, '\n') + "tail\r\n" + table, 1, 23, 1, 9},
      {"no line end at all", std::string(5000, 'q'), 1, 23, 1, 1},
      {"from a status row", table, 1, 23, 24, 1},
      {"short", "one\r\ntwo", 1, 23, 23, 1},
      {"a form feed late, from the bottom", table + "\f" + table.substr(0, 300), 1, 23, 23, 5},
      {"just enough line ends from the bottom", table.substr(0, 240), 1, 23, 23, 70},
  };
  for (const Case& c : cases) {
    Screen whole, bytes;
    for (Screen* s : {&whole, &bytes}) {
      // Both screens start with the same old rows, so any row that should have survived or gone
      // shows up in the comparison.
      FillScreen(*s);
      s->SetWindow(c.top, c.bottom);
      s->SetAttr(0x1E);
      s->MoveCursor(c.row, c.col);
    }
    whole.WriteText(c.text);
    // One-byte calls force each character to take full effect before the next, which makes this
    // screen the reference.
    for (char ch : c.text) bytes.WriteText(std::string_view(&ch, 1));
    EXPECT_EQ(whole.row(), bytes.row()) << c.label;
    EXPECT_EQ(whole.col(), bytes.col()) << c.label;
    // All 25 rows are compared, so a long write that touches rows outside its window is caught
    // too.
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int col = 1; col <= Screen::kCols; ++col)
        ASSERT_EQ(whole.At(r, col), bytes.At(r, col)) << c.label << " at " << r << "," << col;
  }
}

}  // namespace
}  // namespace satchel::platform
