// The screen writer against a plain model of it that takes one character
// at a time through the screen's own cell, cursor, scroll and clear calls:
// the same cells and cursor after any text, whole or in pieces.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/local_console.h"

namespace satchel::platform {
namespace {

// Compares Screen::WriteText with a slow model that handles one character at a time through the
// screen's basic calls. A test prepares two screens alike with Start, gives the text to WriteText
// on one and to the model on the other, and ExpectSame then compares cursor and cells. The same
// cases run with the text whole and cut into pieces, so WriteText may carry nothing over between
// calls except what the screen itself holds. A change in how text is meant to behave has to be
// made in this model too.
void WriteOneAtATime(Screen& s, std::string_view text) {
  // The column stays as it is. Only the window's bottom row scrolls: from row 24 below a window of
  // 1 to 23 the cursor moves to the next row, and on the last row of the screen it stays.
  auto line_feed = [&] {
    if (s.row() == s.window_bottom()) {
      s.ScrollUp(s.window_top(), s.window_bottom(), s.attr());
    } else if (s.row() < Screen::kRows) {
      s.MoveCursor(s.row() + 1, s.col());
    }
  };
  for (char c : text) {
    switch (c) {
      case '\r':
        s.MoveCursor(s.row(), 1);
        break;
      case '\n':
        line_feed();
        break;
      case '\b':
        // Backspace stops at column 1 and never climbs back over a wrap. It erases nothing.
        if (s.col() > 1) s.MoveCursor(s.row(), s.col() - 1);
        break;
      case '\a':
        break;
      case '\f':
        s.ClearRows(s.window_top(), s.window_bottom(), s.attr());
        s.MoveCursor(s.window_top(), 1);
        break;
      default:
        s.At(s.row(), s.col()) = Cell{static_cast<std::uint8_t>(c), s.attr()};
        // The wrap comes at once, not with the next character. Eighty characters from column 1 of
        // the bottom row have already scrolled the window, and a CR LF after them scrolls it
        // again.
        if (s.col() == Screen::kCols) {
          s.MoveCursor(s.row(), 1);
          line_feed();
        } else {
          s.MoveCursor(s.row(), s.col() + 1);
        }
        break;
    }
  }
}

// Every row different in text and colour, so that a row scrolled wrongly shows.
void FillScreen(Screen& screen) {
  // Row 1 gets the letter 'b' and attribute 0x11, row 2 'c' and 0x12, and so on.
  for (int r = 1; r <= Screen::kRows; ++r)
    screen.PutDirect(r, 1, "row " + std::to_string(r) + std::string(70, static_cast<char>('a' + r)),
                     static_cast<std::uint8_t>(0x10 + r));
}

std::string Lines(int count, std::size_t width) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    // resize pads a short line and would cut a long one, so each is exactly width characters
    // before its CR LF. At width 80 the wrap and the line feed both advance, leaving a row between
    // lines.
    line.resize(width, static_cast<char>('A' + i % 26));
    out += line + "\r\n";
  }
  return out;
}

// Rows and columns count from 1. The text is a std::string so that it can hold a NUL byte.
struct Case {
  const char* name;
  int top, bottom;  // the window
  int row, col;     // where the text starts
  std::string text;
};

std::vector<Case> Cases() {
  const std::string eighty(80, 'x');
  return {
      {"empty", 1, 23, 5, 5, ""},
      {"a line that fits", 1, 23, 5, 1, "Hello, world"},
      {"eighty at the last row wrap and scroll", 1, 23, 23, 1, eighty},
      {"eighty then CR LF", 1, 23, 23, 1, eighty + "\r\n"},
      {"wrap twice from column 40", 1, 23, 10, 40, std::string(200, 'w')},
      {"a table longer than the window", 1, 23, 8, 1, Lines(60, 79)},
      {"lines of eighty", 1, 23, 20, 1, Lines(30, 80)},
      {"short lines over longer ones", 1, 23, 23, 1, "next\r\nlast\r\nab\rX"},
      {"control characters", 1, 23, 5, 1, "abc\b\bX\a\rY\nZ\b\b\b\b"},
      {"form feed after scrolling", 1, 23, 22, 1, Lines(5, 50) + "\fafter" + Lines(3, 10)},
      {"form feed last", 1, 23, 22, 1, Lines(30, 20) + "\f"},
      {"CP437 bytes", 1, 23, 23, 70, "\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9\x7F\xFF\x80 more"},
      {"ANSI escapes are shown, not acted on", 1, 23, 23, 60, "\x1B[1;33mYellow\x1B[0m\x1B[2J\x1B[K end"},
      {"other control characters as glyphs", 1, 23, 23, 75, std::string("\t\x01\x1A\x1F", 4) + std::string(1, '\0') + "ab"},
      {"below the window", 1, 23, 24, 75, "status text\r\nmore\nand more at the last row" + eighty},
      {"above a small window", 5, 10, 2, 1, Lines(20, 30)},
      {"a small window", 5, 10, 10, 1, Lines(15, 79) + "tail"},
      {"a window of one row", 12, 12, 12, 1, Lines(4, 60) + "end"},
      {"the whole screen", 1, 25, 25, 1, Lines(30, 40) + eighty + "x"},
      {"backspace across a wrap", 1, 23, 23, 79, "abc\b\b\bdef"},
  };
}

void Start(Screen& screen, const Case& c) {
  FillScreen(screen);
  screen.SetWindow(c.top, c.bottom);
  screen.MoveCursor(c.row, c.col);
  // No filled row has this attribute, as theirs start at 0x11, so cells written or cleared by the
  // text stand out from untouched ones.
  screen.SetAttr(0x0E);
}

void ExpectSame(const Screen& got, const Screen& want) {
  EXPECT_EQ(got.row(), want.row());
  EXPECT_EQ(got.col(), want.col());
  EXPECT_EQ(got.Dump(), want.Dump());
  const std::vector<Cell> a = got.SaveCells(), b = want.SaveCells();
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Stops at the first difference, since one wrong scroll would report nearly every cell. With
    // 80 columns, index 165 is row 3, column 6.
    if (a[i] != b[i]) {
      ADD_FAILURE() << "first different cell: row " << i / Screen::kCols + 1 << ", column " << i % Screen::kCols + 1;
      break;
    }
  }
}

TEST(ScreenText, WholeTextGivesTheCellsAndCursorOfOneCharacterAtATime) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Screen fast, model;
    Start(fast, c);
    Start(model, c);
    fast.WriteText(c.text);
    WriteOneAtATime(model, c.text);
    ExpectSame(fast, model);
  }
}

TEST(ScreenText, TextInPiecesGivesTheSameAsWhole) {
  for (const Case& c : Cases()) {
    // Single characters split every CR LF pair, and 81 is one more than a row, so the cuts drift
    // along the columns.
    for (std::size_t piece : {1u, 7u, 81u}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      Screen pieces, model;
      Start(pieces, c);
      Start(model, c);
      // The last piece may be short: 200 characters in pieces of 81 go as 81, 81 and 38. An empty
      // text makes no call at all.
      for (std::size_t at = 0; at < c.text.size(); at += piece)
        pieces.WriteText(std::string_view(c.text).substr(at, piece));
      WriteOneAtATime(model, c.text);
      ExpectSame(pieces, model);
    }
  }
}

}  // namespace
}  // namespace satchel::platform
