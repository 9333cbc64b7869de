// The local screen's cells, cursor and text window, and the door's own
// screen writer (the text-mode console routines of the PC).
#include <algorithm>
#include <string>

#include "platform/local_console.h"

namespace satchel::platform {

namespace {

constexpr char kBell = '\a';
constexpr char kBackspace = '\b';
constexpr char kFormFeed = '\f';

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

std::size_t Index(int row, int col) {
  return static_cast<std::size_t>((row - 1) * Screen::kCols + (col - 1));
}

}  // namespace

Screen::Screen() = default;

// Out-of-range positions land on the nearest cell rather than outside the array.
Cell& Screen::At(int row, int col) {
  ++generation_;
  return cells_[Index(Clamp(row, 1, kRows), Clamp(col, 1, kCols))];
}

const Cell& Screen::At(int row, int col) const {
  return cells_[Index(Clamp(row, 1, kRows), Clamp(col, 1, kCols))];
}

void Screen::MoveCursor(int row, int col) {
  row_ = Clamp(row, 1, kRows);
  col_ = Clamp(col, 1, kCols);
  ++generation_;
}

void Screen::SetWindow(int top, int bottom) {
  top_ = Clamp(top, 1, kRows);
  bottom_ = Clamp(bottom, top_, kRows);
}

void Screen::WriteText(std::string_view text) {
  auto line_feed = [this] {
    if (row_ == bottom_) {
      ScrollUp(top_, bottom_, attr_);
    } else if (row_ < kRows) {
      ++row_;
    }
  };
  for (char c : text) {
    switch (c) {
      case '\r':
        col_ = 1;
        break;
      case '\n':
        line_feed();
        break;
      case kBackspace:
        if (col_ > 1) --col_;
        break;
      case kBell:
        break;
      case kFormFeed:
        ClearRows(top_, bottom_, attr_);
        row_ = top_;
        col_ = 1;
        break;
      default:
        cells_[Index(row_, col_)] = Cell{static_cast<std::uint8_t>(c), attr_};
        if (++col_ > kCols) {
          col_ = 1;
          line_feed();
        }
        break;
    }
  }
  ++generation_;
}

// Like direct video writes, text past column 80 goes on in the next row;
// it stops at the end of the screen.
void Screen::PutDirect(int row, int col, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  std::size_t at = Index(row, col);
  for (char c : text) {
    if (at >= cells_.size()) break;
    cells_[at++] = Cell{static_cast<std::uint8_t>(c), attr};
  }
  ++generation_;
}

void Screen::PutCharsKeepAttr(int row, int col, std::string_view text) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  std::size_t at = Index(row, col);
  for (char c : text) {
    if (at >= cells_.size()) break;
    cells_[at++].ch = static_cast<std::uint8_t>(c);
  }
  ++generation_;
}

void Screen::ClearRows(int r1, int r2, std::uint8_t attr) {
  r1 = Clamp(r1, 1, kRows);
  r2 = Clamp(r2, 1, kRows);
  for (int r = r1; r <= r2; ++r) {
    for (int c = 1; c <= kCols; ++c) cells_[Index(r, c)] = Cell{' ', attr};
  }
  ++generation_;
}

void Screen::BlankRows(int r1, int r2) {
  r1 = Clamp(r1, 1, kRows);
  r2 = Clamp(r2, 1, kRows);
  for (int r = r1; r <= r2; ++r) {
    for (int c = 1; c <= kCols; ++c) cells_[Index(r, c)].ch = ' ';
  }
  ++generation_;
}

void Screen::ScrollUp(int top, int bottom, std::uint8_t fill_attr) {
  top = Clamp(top, 1, kRows);
  bottom = Clamp(bottom, 1, kRows);
  if (top > bottom) return;
  auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Index(top, 1));
  auto last = cells_.begin() + static_cast<std::ptrdiff_t>(Index(bottom, 1));
  std::copy(first + kCols, last + kCols, first);
  std::fill(last, last + kCols, Cell{' ', fill_attr});
  ++generation_;
}

void Screen::EraseToEndOfLine() {
  for (int c = col_; c <= kCols; ++c) cells_[Index(row_, c)] = Cell{' ', attr_};
  ++generation_;
}

std::vector<Cell> Screen::SaveCells() const { return {cells_.begin(), cells_.end()}; }

void Screen::RestoreCells(const std::vector<Cell>& cells) {
  std::size_t n = std::min(cells.size(), cells_.size());
  std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n), cells_.begin());
  ++generation_;
}

std::string Screen::RowText(int row) const {
  std::string out;
  if (row < 1 || row > kRows) return out;
  for (int c = 1; c <= kCols; ++c) out += Cp437ToUtf8(cells_[Index(row, c)].ch);
  return out;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = RowText(r);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace satchel::platform
