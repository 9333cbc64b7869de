// The console device's ANSI interpretation: colours, cursor, erasing, wrap.
#include <gtest/gtest.h>

#include <string>

#include "platform/local_console.h"

namespace satchel::platform {
namespace {

// Feeds byte strings to an AnsiInterpreter and reads the effect back from the Screen it was built
// on, the only link between the two. The tests make a new screen and interpreter, set a start
// state straight on the screen, write the bytes, then check attribute, cells, cursor or row text.
// A new screen starts at row 1, column 1 with attribute 0x07, and its text window is rows 1-23.
// The table tests rebuild both objects for each case, so no colour or half-read sequence carries
// over.
struct SgrCase {
  const char* sequence;
  std::uint8_t start;
  std::uint8_t expected;
};

// The PC attribute holds the foreground in bits 0-2, bold in bit 3, the background in bits 4-6 and
// blink in bit 7. ANSI numbers red 1 and blue 4, the PC the other way round, so red and blue swap:
// 31 on 0x0F keeps bold 8 and puts in red 4, giving 0x0C. Codes touch only their own bits: 39;49
// on 0x9C resets both colours but keeps blink and bold, giving 0x8F.
TEST(ConsoleAnsi, ColourSequencesGiveThePcAttribute) {
  const SgrCase cases[] = {
      {"\x1B[1;33m", 0x07, 0x0E},        // bold yellow
      {"\x1B[0;1;5;37;44m", 0x07, 0x9F},  // blink, bright white on blue
      {"\x1B[0m", 0x9F, 0x07},
      {"\x1B[m", 0x1E, 0x07},             // empty parameter is a reset
      {"\x1B[31m", 0x0F, 0x0C},           // colour keeps bold
      {"\x1B[32m", 0x07, 0x02},
      {"\x1B[34m", 0x07, 0x01},
      {"\x1B[35m", 0x07, 0x05},
      {"\x1B[36m", 0x07, 0x03},
      {"\x1B[30;47m", 0x07, 0x70},
      {"\x1B[43m", 0x07, 0x67},
      {"\x1B[22m", 0x0E, 0x06},
      {"\x1B[25m", 0x9F, 0x1F},
      {"\x1B[39;49m", 0x9C, 0x8F},
      {"\x1B[0;37;40m", 0x1E, 0x07},
  };
  for (const SgrCase& c : cases) {
    Screen screen;
    AnsiInterpreter ansi(screen);
    screen.SetAttr(c.start);
    ansi.Write(c.sequence);
    // The + 1 skips the escape byte, so a failure message does not act on the terminal that shows
    // it.
    EXPECT_EQ(screen.attr(), c.expected) << std::string(c.sequence + 1);
  }
}

TEST(ConsoleAnsi, TextTakesTheColourAndAdvances) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  ansi.Write("\x1B[1;33mHi");
  EXPECT_EQ(screen.At(1, 1), (Cell{'H', 0x0E}));
  EXPECT_EQ(screen.At(1, 2), (Cell{'i', 0x0E}));
  EXPECT_EQ(screen.col(), 3);
}

struct MoveCase {
  const char* sequence;
  int row, col;
};

// A missing number counts as 1, so [;9H goes to row 1, column 9, and [A moves up one row. Targets
// past an edge are clamped, not ignored: [24;1H ends on row 23.
TEST(ConsoleAnsi, CursorMovesStayInTheTextWindow) {
  const MoveCase cases[] = {
      {"\x1B[5;20H", 5, 20}, {"\x1B[7;3f", 7, 3},   {"\x1B[H", 1, 1},     {"\x1B[;9H", 1, 9},
      {"\x1B[99;99H", 23, 80}, {"\x1B[24;1H", 23, 1}, {"\x1B[25;70f", 23, 70},
      {"\x1B[3A", 7, 10},   {"\x1B[A", 9, 10},      {"\x1B[20A", 1, 10},
      {"\x1B[2B", 12, 10},  {"\x1B[13B", 23, 10},   {"\x1B[40B", 23, 10},
      {"\x1B[5C", 10, 15},  {"\x1B[90C", 10, 80},
      {"\x1B[4D", 10, 6},   {"\x1B[D", 10, 9},      {"\x1B[30D", 10, 1},
  };
  for (const MoveCase& c : cases) {
    Screen screen;
    AnsiInterpreter ansi(screen);
    // Starting away from the edges separates a real move from a clamped one: 13 rows down from 10
    // just reaches 23, and 40 stops there too.
    screen.MoveCursor(10, 10);
    ansi.Write(c.sequence);
    EXPECT_EQ(screen.row(), c.row) << std::string(c.sequence + 1);
    EXPECT_EQ(screen.col(), c.col) << std::string(c.sequence + 1);
  }
}

// Rows 24 and 25 are the sysop's status lines: nothing a display file sends
// may clear or write over them.
TEST(ConsoleAnsi, ErasesAndMovesLeaveTheStatusRows) {
  struct Case {
    const char* name;
    const char* bytes;
    int row, col;       // the cursor afterwards
    const char* row23;  // the text window's last row afterwards
  } cases[] = {
      {"erase screen", "\x1B[0;44m\x1B[2J", 1, 1, ""},
      {"erase below", "\x1B[20;5H\x1B[J", 20, 5, ""},
      {"erase below, mode 0", "\x1B[20;5H\x1B[0J", 20, 5, ""},
      {"erase above", "\x1B[20;5H\x1B[1J", 20, 5, "last row"},
      {"move below and write", "\x1B[25;1HLOW", 23, 4, "LOWt row"},
      {"move down and write", "\x1B[23;1H\x1B[5BDOWN", 23, 5, "DOWN row"},
  };
  for (const Case& c : cases) {
    Screen screen;
    AnsiInterpreter ansi(screen);
    screen.PutDirect(1, 1, "top", 0x0E);
    screen.PutDirect(23, 1, "last row", 0x07);
    // PutDirect addresses all 25 rows, so it can fill the status lines that the interpreter's
    // cursor cannot reach.
    screen.PutDirect(24, 2, "JOHN SAMPLE", 0x70);
    screen.PutDirect(25, 2, "[F7]=Immediate Logoff", 0x70);
    screen.MoveCursor(12, 40);
    // In the case that moves below, row 25 is clamped to 23, so LOW replaces the first three
    // letters of "last row" and leaves "LOWt row" with the cursor on column 4.
    ansi.Write(c.bytes);
    EXPECT_EQ(screen.row(), c.row) << c.name;
    EXPECT_EQ(screen.col(), c.col) << c.name;
    std::string row23 = screen.RowText(23);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased
    // and compares equal to "".
    row23.erase(row23.find_last_not_of(' ') + 1);
    EXPECT_EQ(row23, c.row23) << c.name;
    EXPECT_EQ(screen.RowText(24).substr(0, 12), " JOHN SAMPLE") << c.name;
    EXPECT_EQ(screen.RowText(25).substr(0, 22), " [F7]=Immediate Logoff") << c.name;
    // Row text carries no colour, so the attribute needs a check of its own.
    EXPECT_EQ(screen.At(24, 2), (Cell{'J', 0x70})) << c.name;
  }
}

TEST(ConsoleAnsi, EraseScreenClearsTheTextWindowInTheCurrentColourAndHomes) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  screen.PutDirect(1, 1, "top", 0x0E);
  screen.PutDirect(25, 70, "status", 0x70);
  screen.MoveCursor(12, 40);
  ansi.Write("\x1B[0;44m\x1B[2J");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  // The dump drops trailing blanks: rows 1-24 give bare line ends, and row 25 keeps the 69 blanks
  // before column 70.
  EXPECT_EQ(screen.Dump(), std::string(24, '\n') + std::string(69, ' ') + "status\n");
  // Erased cells take the current colour, white on blue 0x17, while row 24 below keeps the 0x07 it
  // started with.
  EXPECT_EQ(screen.At(23, 80), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.At(24, 80), (Cell{' ', 0x07}));
}

// The cursor's own cell is erased in both directions. From column 5, on the e, mode 0 leaves
// "abcd" and mode 1 blanks a to e, leaving five blanks before "fghij". The cursor does not move.
TEST(ConsoleAnsi, EraseLineModes) {
  struct Case {
    const char* sequence;
    const char* row_text;
  } cases[] = {
      {"\x1B[K", "abcd"},
      {"\x1B[0K", "abcd"},
      {"\x1B[1K", "     fghij"},
      {"\x1B[2K", ""},
  };
  for (const Case& c : cases) {
    Screen screen;
    AnsiInterpreter ansi(screen);
    ansi.Write("abcdefghij");
    screen.PutDirect(4, 1, "below", 0x07);
    screen.MoveCursor(1, 5);
    ansi.Write(c.sequence);
    std::string row = screen.RowText(1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.row_text) << std::string(c.sequence + 1);
    EXPECT_EQ(screen.col(), 5);
    EXPECT_EQ(screen.RowText(4).substr(0, 5), "below");
  }
}

TEST(ConsoleAnsi, EraseToEndOfLineUsesTheCurrentColour) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  // The carriage return and a move of three reach column 4, so c at column 3 must survive.
  ansi.Write("abcdef\r\x1B[3C\x1B[1;31m\x1B[K");
  EXPECT_EQ(screen.At(1, 3), (Cell{'c', 0x07}));
  EXPECT_EQ(screen.At(1, 4), (Cell{' ', 0x0C}));
  EXPECT_EQ(screen.At(1, 80), (Cell{' ', 0x0C}));
}

TEST(ConsoleAnsi, SaveAndRestoreCursor) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  // The star must land at the saved row 4, column 9, although xyz moved the cursor to row 20 in
  // between.
  ansi.Write("\x1B[4;9H\x1B[s\x1B[20;1Hxyz\x1B[u*");
  EXPECT_EQ(screen.At(4, 9).ch, '*');
  EXPECT_EQ(screen.At(20, 1).ch, 'x');
  EXPECT_EQ(screen.col(), 10);
}

TEST(ConsoleAnsi, ControlBytes) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  // Backspace only moves, so X replaces b; the bell takes no cell; the tab goes from column 3 to
  // column 9, where T is written.
  ansi.Write("ab\bX\a\tT\r\nZ");
  EXPECT_EQ(screen.RowText(1).substr(0, 10), "aX      T ");
  EXPECT_EQ(screen.At(2, 1).ch, 'Z');
  EXPECT_EQ(screen.col(), 2);
}

TEST(ConsoleAnsi, ColumnEightyWrapsAndTheWindowsLastRowScrollsTheWindowOnly) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  screen.PutDirect(1, 1, "first row", 0x07);
  screen.PutDirect(2, 1, "second row", 0x07);
  screen.PutDirect(24, 1, "status", 0x70);
  screen.PutDirect(25, 1, "keys", 0x70);
  screen.MoveCursor(23, 79);
  ansi.Write("ABC");
  // A and B fill the last two cells, the wrap scrolls rows 1-23, C starts row 23.
  EXPECT_EQ(screen.RowText(1).substr(0, 10), "second row");
  // Offset 78 in the string is column 79.
  EXPECT_EQ(screen.RowText(22).substr(78), "AB");
  EXPECT_EQ(screen.At(23, 1).ch, 'C');
  EXPECT_EQ(screen.row(), 23);
  EXPECT_EQ(screen.col(), 2);

  // A line feed on row 23 scrolls rather than moving down, so C rises to row 22 and the cursor row
  // stays 23.
  ansi.Write("\n");
  EXPECT_EQ(screen.At(22, 1).ch, 'C');
  EXPECT_EQ(screen.row(), 23);
  EXPECT_EQ(screen.RowText(24).substr(0, 6), "status");
  EXPECT_EQ(screen.RowText(25).substr(0, 4), "keys");
}

// The interpreter must keep its state between calls, even in the middle of a number: 3 and 2 join
// to 32, which with bold gives 0x0A. Any byte taken as text would push G off column 1.
TEST(ConsoleAnsi, SequenceSplitAcrossWritesIsCompletedByTheNextWrite) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  ansi.Write("\x1B");
  ansi.Write("[1;3");
  ansi.WriteChar('2');
  ansi.Write("mG");
  EXPECT_EQ(screen.At(1, 1), (Cell{'G', 0x0A}));
  EXPECT_EQ(screen.col(), 2);
}

TEST(ConsoleAnsi, UnknownAndBrokenSequencesLeaveNoCells) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  ansi.Write("\x1B[?7h\x1B[=3z\x1B[1;2;3;4y");  // unknown: swallowed
  ansi.Write("\x1B[12");
  ansi.Write("\rA");                               // a control byte ends a sequence
  ansi.Write(std::string("\x1B[") + std::string(200, '1') + "B");  // runaway
  // Had the control byte not ended the open sequence, A would have been read as its final letter,
  // a cursor move, and not drawn.
  EXPECT_EQ(screen.At(1, 1).ch, 'A');
  EXPECT_EQ(screen.attr(), 0x07);
  std::string row = screen.RowText(1);
  row.erase(row.find_last_not_of(' ') + 1);
  EXPECT_EQ(row, "A");
  // The runaway sequence ends in B, so a row other than 1 would mean it was obeyed as a move down.
  EXPECT_EQ(screen.row(), 1);
}

TEST(ConsoleAnsi, CursorVisibility) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  // Hiding comes first, so that the later show has a change to make.
  ansi.Write("\x1B[?25l");
  EXPECT_FALSE(screen.cursor_visible());
  ansi.Write("\x1B[?25h");
  EXPECT_TRUE(screen.cursor_visible());
}

}  // namespace
}  // namespace satchel::platform
