// The console device: escape sequences acted on as the DOS ANSI driver does,
// plain bytes written at the cursor with the BIOS teletype's wrap and scroll.
// Everything stays inside the screen's text window: the rows below it are
// the sysop's status lines, which a display file must not clear or overwrite.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/local_console.h"

namespace satchel::platform {

namespace {

// Feeds a byte stream through a small state machine that either draws on the screen or collects an
// escape sequence. pending_ holds the unfinished sequence between calls, so one may be split
// across writes. Once its final byte arrives, the sequence is cut into numeric parameters and
// acted on; bytes outside a sequence go to the cursor. Requested rows are clamped to the text
// window, and written or erased cells take the screen's current attribute.
constexpr char kEsc = '\x1B';
constexpr std::size_t kMaxSequence = 64;  // a runaway sequence is dropped
constexpr int kTabWidth = 8;
constexpr std::uint8_t kDefaultAttr = 0x07;
constexpr std::uint8_t kBright = 0x08;
constexpr std::uint8_t kBlink = 0x80;

// ANSI colour numbers are in RGB bit order; the PC's are in BGR.
constexpr std::array<std::uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Cuts the digits at each semicolon, so there is one more entry than there are semicolons: "5;;7"
// gives 5, -1, 7 and an empty body gives a single -1. Other characters, such as a leading '?', are
// skipped.
std::vector<int> Parameters(std::string_view body) {
  std::vector<int> params;
  int value = -1;  // -1: the parameter was left out
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      // Capped at 9999, so a long run of digits cannot overflow the int.
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      params.push_back(value);
      value = -1;
    }
  }
  params.push_back(value);
  return params;
}

int Param(const std::vector<int>& params, std::size_t i, int fallback) {
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

std::uint8_t ApplySgr(std::uint8_t attr, const std::vector<int>& params) {
  for (int p : params) {
    // A left-out parameter means 0 here, so a bare ESC[m resets the attribute.
    if (p < 0) p = 0;
    if (p == 0) {
      attr = kDefaultAttr;
    } else if (p == 1) {
      attr |= kBright;
    } else if (p == 5 || p == 6) {
      attr |= kBlink;
    } else if (p == 7) {
      // Swaps the two three-bit colours and leaves bright and blink in place: 0x1E becomes 0x69,
      // and a second 7 swaps it back.
      attr = static_cast<std::uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
    } else if (p == 22) {
      attr &= static_cast<std::uint8_t>(~kBright);
    } else if (p == 25) {
      attr &= static_cast<std::uint8_t>(~kBlink);
    } else if (p >= 30 && p <= 37) {
      attr = static_cast<std::uint8_t>((attr & 0xF8) | kPcColour[p - 30]);
    } else if (p == 39) {
      attr = static_cast<std::uint8_t>((attr & 0xF8) | 0x07);
    } else if (p >= 40 && p <= 47) {
      attr = static_cast<std::uint8_t>((attr & 0x8F) | (kPcColour[p - 40] << 4));
    } else if (p == 49) {
      attr &= 0x8F;
    } else if (p >= 90 && p <= 97) {
      // Bright foreground, for example 93 on 0x07: index 3 maps to 6, and with the bright bit that
      // gives 0x0E.
      attr = static_cast<std::uint8_t>((attr & 0xF0) | kBright | kPcColour[p - 90]);
    }
  }
  return attr;
}

}  // namespace

void AnsiInterpreter::Write(std::string_view bytes) {
  for (char c : bytes) WriteChar(c);
}

void AnsiInterpreter::WriteChar(char c) {
  if (!pending_.empty()) {
    unsigned char u = static_cast<unsigned char>(c);
    if (pending_.size() == 1) {
      if (c == '[') {
        pending_ += c;
        return;
      }
      pending_.clear();  // ESC without '[': the ESC is dropped, the byte shown
    } else if (u >= 0x20 && u <= 0x7E) {
      if (u >= 0x40) {
        pending_ += c;
        std::string sequence;
        // Taking the text out of pending_ ends the sequence, even when an overlong one is not
        // executed.
        sequence.swap(pending_);
        if (!overlong_) Execute(sequence);
        overlong_ = false;
      } else if (pending_.size() < kMaxSequence) {
        pending_ += c;
      } else {
        overlong_ = true;  // swallowed up to its final byte, never acted on
      }
      return;
    } else {
      // The byte itself is still handled below: a line feed moves the cursor, and a new ESC starts
      // a fresh sequence.
      pending_.clear();  // a control byte breaks the sequence off
      overlong_ = false;
    }
  }
  if (c == kEsc) {
    pending_ = c;
    return;
  }
  Plain(c);
}

int AnsiInterpreter::WindowRow(int row) const {
  return std::clamp(row, screen_.window_top(), screen_.window_bottom());
}

void AnsiInterpreter::MoveInWindow(int row, int col) { screen_.MoveCursor(WindowRow(row), col); }

void AnsiInterpreter::LineFeed() {
  Screen& s = screen_;
  // The column is kept, since only '\r' returns it to 1. On the bottom row the window scrolls
  // instead of letting the cursor into the rows below.
  if (s.row() >= s.window_bottom()) {
    s.ScrollUp(s.window_top(), s.window_bottom(), s.attr());
    s.MoveCursor(s.window_bottom(), s.col());
  } else {
    s.MoveCursor(s.row() + 1, s.col());
  }
}

void AnsiInterpreter::Plain(char c) {
  Screen& s = screen_;
  switch (c) {
    case '\r':
      s.MoveCursor(s.row(), 1);
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      s.MoveCursor(s.row(), s.col() - 1);
      return;
    case '\a':
      return;
    case '\t':
      // Tab stops are columns 1, 9, 17 and so on: columns 1 to 8 all go to 9. No cells are
      // written.
      s.MoveCursor(s.row(), ((s.col() - 1) / kTabWidth + 1) * kTabWidth + 1);
      return;
    default:
      break;
  }
  s.At(s.row(), s.col()) = Cell{static_cast<std::uint8_t>(c), s.attr()};
  // Wraps as soon as the last column is filled, so a character there on the window's bottom row
  // scrolls at once.
  if (s.col() == Screen::kCols) {
    s.MoveCursor(s.row(), 1);
    LineFeed();
  } else {
    s.MoveCursor(s.row(), s.col() + 1);
  }
}

// sequence is ESC '[' parameters final.
void AnsiInterpreter::Execute(std::string_view sequence) {
  Screen& s = screen_;
  char final_byte = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  bool private_mode = !body.empty() && body.front() == '?';
  std::vector<int> params = Parameters(body);
  // Distance for the cursor moves: left out and 0 both count as 1.
  int n = std::max(1, Param(params, 0, 1));

  if (private_mode) {
    if (Param(params, 0, 0) == 25 && (final_byte == 'h' || final_byte == 'l')) {
      s.ShowCursor(final_byte == 'h');
      s.Touch();
    }
    return;
  }
  switch (final_byte) {
    case 'm':
      s.SetAttr(ApplySgr(s.attr(), params));
      break;
    case 'H':
    case 'f':
      MoveInWindow(std::max(1, Param(params, 0, 1)), std::max(1, Param(params, 1, 1)));
      break;
    case 'A':
      MoveInWindow(s.row() - n, s.col());
      break;
    case 'B':
      MoveInWindow(s.row() + n, s.col());
      break;
    case 'C':
      s.MoveCursor(s.row(), s.col() + n);
      break;
    case 'D':
      s.MoveCursor(s.row(), s.col() - n);
      break;
    case 'J':
      EraseDisplay(Param(params, 0, 0));
      break;
    case 'K':
      EraseLine(Param(params, 0, 0));
      break;
    case 's':
      saved_row_ = s.row();
      saved_col_ = s.col();
      break;
    case 'u':
      MoveInWindow(saved_row_, saved_col_);
      break;
    default:
      break;  // unknown sequences are swallowed
  }
}

void AnsiInterpreter::EraseLine(int mode) {
  Screen& s = screen_;
  int from = mode == 0 ? s.col() : 1;
  // Modes 0 and 1 both include the cursor's own cell; any other value clears the whole row. The
  // cursor stays put.
  int to = mode == 1 ? s.col() : Screen::kCols;
  for (int c = from; c <= to; ++c) s.At(s.row(), c) = Cell{' ', s.attr()};
}

void AnsiInterpreter::EraseDisplay(int mode) {
  Screen& s = screen_;
  const int top = s.window_top(), bottom = s.window_bottom();
  if (mode == 2) {
    s.ClearRows(top, bottom, s.attr());
    s.MoveCursor(top, 1);
    return;
  }
  if (mode == 0) {
    EraseLine(0);
    // On the bottom row nothing lies below, and the range would start past its end.
    if (s.row() < bottom) s.ClearRows(s.row() + 1, bottom, s.attr());
  } else if (mode == 1) {
    if (s.row() > top) s.ClearRows(top, s.row() - 1, s.attr());
    EraseLine(1);
  }
}

}  // namespace satchel::platform
