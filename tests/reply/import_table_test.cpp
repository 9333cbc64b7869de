// The table's screen writer against the screen's own text writer: the same
// cells, cursor and colour from any start, for plain lines and for lines
// the screen acts on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/local_console.h"
#include "reply/import_table.h"

namespace satchel {
namespace {

using platform::Screen;

// A screen with something in every cell, so that scrolling shows.
Screen Filled(int top, int bottom, int row, int col) {
  Screen screen;
  screen.SetAttr(0x1E);
  for (int r = 1; r <= Screen::kRows; ++r)
    screen.PutDirect(r, 1, std::string(Screen::kCols, static_cast<char>('A' + r)), static_cast<std::uint8_t>(r));
  screen.SetWindow(top, bottom);
  screen.MoveCursor(row, col);
  return screen;
}

std::string Lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

TEST(WriteLinesOnScreen, LeavesTheScreenAsWriteTextLeavesIt) {
  const std::string row79(79, 'w'), row80(80, 'x');
  const struct {
    const char* what;
    std::string lines;
  } texts[] = {
      {"plain lines", Lines({"Registered  ALL  Hello", "", "Programming  BOB  Re: x"})},
      {"as many lines as scroll the window twice", Lines(std::vector<std::string>(50, row79))},
      {"a line of 80 wraps", Lines({row80, "after"})},
      {"backspace, bell, form feed and CR inside", Lines({"a\bb", "ring\a", "page\fnext", "over\rwrite"})},
      {"tab, NUL and high bytes are cells", Lines({std::string("t\tn") + '\0' + "\xB3\xFE"})},
      {"a last line without CR LF", Lines({"one"}) + "tail"},
  };
  const struct {
    int top, bottom, row, col;
  } starts[] = {{1, 23, 8, 1}, {1, 23, 23, 1}, {1, 23, 1, 1}, {1, 23, 24, 1}, {1, 23, 12, 5}, {5, 10, 3, 1},
                {5, 10, 10, 1}, {1, 25, 25, 1}};
  for (const auto& t : texts) {
    for (const auto& at : starts) {
      SCOPED_TRACE(std::string(t.what) + " from row " + std::to_string(at.row) + " col " + std::to_string(at.col) +
                   " in " + std::to_string(at.top) + ".." + std::to_string(at.bottom));
      Screen want = Filled(at.top, at.bottom, at.row, at.col), got = want;
      want.WriteText(t.lines);
      WriteLinesOnScreen(got, t.lines);
      EXPECT_TRUE(got.SaveCells() == want.SaveCells()) << "got:\n" << got.Dump() << "\nwant:\n" << want.Dump();
      EXPECT_EQ(got.row(), want.row());
      EXPECT_EQ(got.col(), want.col());
      EXPECT_EQ(got.attr(), want.attr());
    }
  }
}

}  // namespace
}  // namespace satchel
