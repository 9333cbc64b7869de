// The local screen's cells, cursor and text window, and the door's own
// screen writer (the text-mode console routines of the PC).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "common/text.h"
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

// Cells of the n bytes of text in one attribute.
void PutCells(Cell* out, const char* text, std::size_t n, std::uint8_t attr) {
  for (std::size_t k = 0; k < n; ++k) out[k] = Cell{static_cast<std::uint8_t>(text[k]), attr};
}

void BlankCells(Cell* out, std::size_t n, std::uint8_t attr) { std::fill(out, out + n, Cell{' ', attr}); }

// Bench row 3 (the import's table of thousands of lines): a text whose end
// scrolls every row of the window out leaves nothing of what came before
// that end, so only the end is written. The cut falls after a CR LF, and
// what follows it has enough line feeds to take the cursor from where it
// stands (or from the top, after a form feed) to the bottom, then to scroll
// the height of the window and the first line, begun wherever the cursor
// stood, out of it.
std::string_view WindowTail(std::string_view text, int height, int rows_below) {
  if (text.empty()) return text;  // memchr takes no null pointer, not even for no bytes
  const bool form_feed = std::memchr(text.data(), '\f', text.size()) != nullptr;
  const auto wanted = static_cast<std::size_t>(height + (form_feed ? height - 1 : rows_below) + 1);
  std::size_t feeds = 0;
  std::size_t end = text.size();
  while (const void* hit = end > 0 ? memrchr(text.data(), '\n', end) : nullptr) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (feeds >= wanted && at >= 1 && text[at - 1] == '\r') return text.substr(at + 1);
    ++feeds;
    end = at;
  }
  return text;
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

void Screen::WriteText(std::string_view text) { Write<false>(text); }

void Screen::WriteShown(std::string_view text) { Write<true>(text); }

template <bool kShown>
void Screen::Write(std::string_view text) {
  // While the text is written, the window's rows are a ring: a scroll
  // blanks the row that was on top and makes it the bottom one, instead of
  // moving the whole window up. The rows go back in order at the end.
  const int height = bottom_ - top_ + 1;
  // Text written from inside the window stays inside it.
  if (!kShown && row_ >= top_ && row_ <= bottom_) text = WindowTail(text, height, bottom_ - row_);
  int turned = 0;  // rows scrolled so far, modulo height
  auto row_cells = [&](int row) -> Cell* {
    if (row >= top_ && row <= bottom_) row = top_ + (row - top_ + turned) % height;
    return &cells_[Index(row, 1)];
  };
  auto line_feed = [&] {
    if (row_ == bottom_) {
      BlankCells(row_cells(top_), kCols, attr_);
      turned = (turned + 1) % height;
    } else if (row_ < kRows) {
      ++row_;
    }
  };
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (kShown || static_cast<unsigned char>(c) >= ' ') {
      // Printable: the whole run that fits in the row at once.
      const std::size_t room = std::min(static_cast<std::size_t>(kCols - col_ + 1), n - i);
      const std::size_t j = i + (kShown ? room : PrintableRun(text.data() + i, room));
      PutCells(row_cells(row_) + (col_ - 1), text.data() + i, j - i, attr_);
      col_ += static_cast<int>(j - i);
      i = j;
      if (col_ > kCols) {
        col_ = 1;
        line_feed();
      }
      continue;
    }
    ++i;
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
        turned = 0;  // every row of the window alike
        row_ = top_;
        col_ = 1;
        break;
      default:  // other control characters show as their CP437 glyphs
        row_cells(row_)[col_ - 1] = Cell{static_cast<std::uint8_t>(c), attr_};
        if (++col_ > kCols) {
          col_ = 1;
          line_feed();
        }
        break;
    }
  }
  if (turned != 0) {
    // The rows turned past the top go below the others: moved as blocks,
    // through a copy, since std::rotate moves one cell at a time. The copy
    // is raw bytes, since an array of cells would be blanked on every call.
    static_assert(std::is_trivially_copyable_v<Cell>);
    Cell* const first = &cells_[Index(top_, 1)];
    const std::size_t turned_cells = static_cast<std::size_t>(turned) * kCols;
    const std::size_t kept_cells = static_cast<std::size_t>(height) * kCols - turned_cells;
    alignas(Cell) std::byte turned_rows[sizeof(Cell) * kRows * kCols];
    std::memcpy(turned_rows, first, turned_cells * sizeof(Cell));
    std::memmove(first, first + turned_cells, kept_cells * sizeof(Cell));
    std::memcpy(first + kept_cells, turned_rows, turned_cells * sizeof(Cell));
  }
  ++generation_;
}

// Like direct video writes, text past column 80 goes on in the next row;
// it stops at the end of the screen.
void Screen::PutDirect(int row, int col, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  const std::size_t at = Index(row, col);
  PutCells(&cells_[at], text.data(), std::min(text.size(), cells_.size() - at), attr);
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
  if (r1 <= r2) BlankCells(&cells_[Index(r1, 1)], static_cast<std::size_t>(r2 - r1 + 1) * kCols, attr);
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
  BlankCells(&*last, kCols, fill_attr);
  ++generation_;
}

void Screen::EraseToEndOfLine() {
  BlankCells(&cells_[Index(row_, col_)], static_cast<std::size_t>(kCols - col_ + 1), attr_);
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
