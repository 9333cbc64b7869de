// Printing to both screens, colours, and the local ANSI writer.
#include "terminal/output.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/text.h"
#include "serial/fossil.h"

namespace satchel {

namespace {

// Writes text to the local screen and to the caller's line, and keeps colours, erasing and the
// caller log in step with it. The Print functions write locally first and then go through
// SendText, which decides from local mode, carrier and ANSI capability what reaches the line.
// SetColour and ToggleGraphics keep two forms of the colour in s.term: LocalColour as a screen
// attribute and CurrentColour as an escape sequence. WriteLocalAnsi serves the local screen alone.
// Log text gathers in CallerLogLine until a line is complete.
constexpr char kEsc = '\x1B';
constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr int kLastWindowRow = 23;
constexpr int kStatusRow = 25;

// The order is tied to LocalColourNumber, since both are driven by the TextColour value: entry 0,
// bright blue, pairs with attribute 9, and entry 5, yellow, with attribute 14.
const std::array<std::string, 7> kColourSequences = {
    "\x1B[1;34m", "\x1B[1;32m", "\x1B[1;36m", "\x1B[1;31m",
    "\x1B[1;35m", "\x1B[1;33m", "\x1B[1;37m",
};
constexpr char kGraphicsOnReset[] = "\x1B[0;1;33m";
constexpr char kGraphicsOffReset[] = "\x1B[0;37;40m";

std::string CursorLeftAndErase(int n) {
  return std::string(1, kEsc) + "[" + std::to_string(n) + "D" + kEsc + "[K";
}

// The text window scrolls by one and the cursor comes back to its last row.
void ScrollTextWindow(platform::Screen& screen) {
  screen.ScrollUp(1, kLastWindowRow, screen.At(kLastWindowRow, 1).attr);
  screen.MoveCursor(kLastWindowRow, 1);
}

}  // namespace

void WriteLocal(Terminal& s, std::string_view text) {
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(s.term.LocalColour);
  screen.WriteText(text);
}

void PrintShown(Terminal& s, std::string_view text) {
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(s.term.LocalColour);
  screen.WriteShown(text);
  SendText(s, text);
}

int LocalColourNumber(TextColour colour) { return 9 + static_cast<int>(colour); }

void PrintText(Terminal& s, std::string_view text) {
  WriteLocal(s, text);
  SendText(s, text);
}

void PrintLine(Terminal& s, std::string_view text) {
  WriteLocal(s, text);
  WriteLocal(s, kCrLf);
  SendLine(s, text);
}

void PrintText(Terminal& s, TextColour colour, std::string_view text) {
  SetColour(s, colour);
  PrintText(s, text);
}

void PrintLine(Terminal& s, TextColour colour, std::string_view text) {
  SetColour(s, colour);
  PrintLine(s, text);
}

void PrintWrappedLine(Terminal& s, std::string_view text) {
  std::string lead;
  // Leading line ends are set aside so that the wrapping does not see them, then put back in front
  // of the first line, where they print as blank lines.
  while (text.substr(0, 2) == kCrLf) {
    lead += kCrLf;
    text.remove_prefix(2);
  }
  const std::vector<std::string> lines = WrapWords(text, kLineWidth);
  for (std::size_t i = 0; i < lines.size(); ++i) PrintLine(s, i == 0 ? lead + lines[i] : lines[i]);
}

// Drops ESC [ sequences up to and including their final byte, and any other ESC together with the
// byte after it: "A", ESC, "[1;33mB" becomes "AB". Each call starts afresh, so a sequence must
// arrive whole; if it were split over two calls, its tail would pass as text.
std::string WithoutEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kEsc) {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) < 0x40 || text[i] > '~')) ++i;
    } else {
      ++i;
    }
  }
  return out;
}

void SendText(Terminal& s, std::string_view text) {
  bool carrier = CarrierPresent(s.link, s.term.LocalMode);
  if (s.term.LocalMode || !carrier || text.empty()) return;
  // Colours, resets and cursor moves would arrive as litter on a terminal
  // without ANSI, whichever screen or display file they came from.
  if (s.term.AnsiCapable == 0 && text.find(kEsc) != std::string_view::npos) {
    const std::string plain = WithoutEscapes(text);
    // Text made up only of colour changes leaves nothing to send.
    if (plain.empty()) return;
    s.link.WriteBlock(plain);
  } else {
    s.link.WriteBlock(text);
  }
  s.link.Flush();
}

void SendLine(Terminal& s, std::string_view text) {
  std::string line(text);
  line += kCrLf;
  SendText(s, line);
}

// The view points into s.term.ColourSequences, so it must not be kept across ToggleGraphics, which
// rewrites those strings.
std::string_view ColourSequence(const Terminal& s, TextColour colour) {
  return s.term.GraphicsMode ? std::string_view(s.term.ColourSequences[static_cast<int>(colour)]) : std::string_view();
}

void SetColour(Terminal& s, TextColour colour) {
  if (s.term.GraphicsMode) {
    s.term.LocalColour = static_cast<std::uint8_t>(LocalColourNumber(colour));
    s.term.CurrentColour = ColourSequence(s, colour);
    SendText(s, s.term.CurrentColour);
  } else {
    s.term.LocalColour = kGrey;
    s.term.CurrentColour.clear();
  }
  s.console.screen().SetAttr(s.term.LocalColour);
}

// The reset sequence is sent directly in both directions. SetColour could not do this when
// graphics go off, because it sends nothing in that mode.
void ToggleGraphics(Terminal& s) {
  s.term.GraphicsMode = !s.term.GraphicsMode;
  if (s.term.GraphicsMode) {
    s.term.LocalColour = kBrightWhite;
    s.term.ColourSequences = kColourSequences;
    s.term.CurrentColour = kGraphicsOnReset;
  } else {
    s.term.CurrentColour = kGraphicsOffReset;
    s.term.LocalColour = kGrey;
    for (std::string& seq : s.term.ColourSequences) seq.clear();
  }
  s.console.screen().SetAttr(s.term.LocalColour);
  s.console.WriteAnsi(s.term.CurrentColour);
  SendText(s, s.term.CurrentColour);
}

std::pair<int, int> WriteLocalAnsi(Terminal& s, std::string_view text) {
  platform::Screen& screen = s.console.screen();
  std::string bytes(text);
  if (!bytes.empty() && bytes.back() == '\r') bytes += '\n';

  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\f') {
      // The console driver would clear the whole screen; keep the status lines.
      screen.ClearRows(1, kLastWindowRow, screen.attr());
      screen.MoveCursor(1, 1);
      continue;
    }
    int row = screen.row();
    bool bottom = row == kLastWindowRow || row == kStatusRow;
    // On the bottom row CR, LF or the pair CR LF scrolls the text window exactly once; the LF of a
    // pair is skipped, or it would scroll a second time. A cursor found on row 25 is brought back
    // to row 23 the same way.
    if (bottom && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ScrollTextWindow(screen);
      continue;
    }
    if (bottom && screen.col() == platform::Screen::kCols) {
      s.console.WriteAnsiChar(c);  // its wrap scrolls the text window
      break;
    }
    s.console.WriteAnsiChar(c);
  }
  return {screen.row(), screen.col()};
}

void OpenConsoleAndLog(Terminal& s, const std::string& path) {
  // The console device is the console's ANSI interpreter: nothing to open.
  s.term.CallerLog.Close();
  // CallerLogOpened names a path only while that log is open; an empty path or a failed open
  // leaves it empty.
  s.term.CallerLogOpened.clear();
  if (path.empty()) return;
  if (s.term.CallerLog.Open(path, platform::File::Mode::Append)) s.term.CallerLogOpened = path;
}

// Other nodes append to the same log: a line goes out in one append, so
// that no other node's line lands inside it.
void WriteCallerLog(Terminal& s, std::string_view text) {
  if (!s.term.CallerLog.is_open()) return;
  std::string& line = s.term.CallerLogLine;
  line += text;
  // The test is on the gathered line, not on text, so a line may be built from several calls and
  // even its CR and LF may come separately.
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, kCrLf) == 0) {
    s.term.CallerLog.Append(line);
    line.clear();
  }
}

void EndLogLine(Terminal& s) {
  if (!s.term.CallerLog.is_open()) return;
  std::string& line = s.term.CallerLogLine;
  // Pads so that the log reaches a multiple of 64 bytes once CR LF is added. With 640 bytes in the
  // file and a 20-byte line, r is 20, 42 blanks bring it to 62, and the line end completes 64.
  // Remainders of 0, 1, 62 and 63 get no blanks.
  long long r = (s.term.CallerLog.Size() + static_cast<long long>(line.size())) % 64;
  if (r >= 2 && r <= 61) line.append(static_cast<std::size_t>(62 - r), ' ');
  line += kCrLf;
  s.term.CallerLog.Append(line);
  line.clear();
}

void EraseBack(Terminal& s) {
  int n = s.term.EraseCount;
  if (n <= 0) return;
  platform::Screen& screen = s.console.screen();
  int row = screen.row();
  // From column 20 with n = 5 the cursor goes to 15 and cells 15 to 19 are blanked. The limit of 1
  // keeps a count larger than the column from leaving the row.
  int col = std::max(1, screen.col() - n);
  screen.MoveCursor(row, col);
  screen.PutCharsKeepAttr(row, col, std::string(static_cast<std::size_t>(n), ' '));

  std::string backs(static_cast<std::size_t>(n), '\b');
  std::string blanks(static_cast<std::size_t>(n), ' ');
  if (s.term.AnsiCapable == 1) {
    SendText(s, CursorLeftAndErase(n));
  } else if (s.term.ChatMode) {
    SendText(s, backs + blanks);
  } else {
    SendText(s, backs + blanks + backs);
  }
}

void ErasePrompt(Terminal& s) {
  int n = s.term.EraseCount;
  if (s.term.AnsiCapable == 0) {
    // A negative count is taken as 0, since converting it to size_t would ask for an enormous
    // string. A count of 10 sends 11 blanks between two carriage returns.
    SendText(s, kCr + std::string(static_cast<std::size_t>(std::max(0, n) + 1), ' ') + kCr);
  } else {
    SendText(s, CursorLeftAndErase(n));
  }
  platform::Screen& screen = s.console.screen();
  screen.MoveCursor(screen.row(), 1);
  s.console.WriteAnsi("\x1B[K");
}

// Leading blanks are removed before padding, so the blank PrintedNumber puts before a number does
// not count towards the width: " 42" at width 5 gets three blanks. Text longer than the width is
// returned uncut.
std::string PadLeft(std::string_view number_text, int width) {
  std::size_t start = number_text.find_first_not_of(' ');
  std::string out = start == std::string_view::npos ? std::string() : std::string(number_text.substr(start));
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

// A number that is not negative gets a blank where the minus sign would stand: 7 gives " 7" and -7
// gives "-7".
std::string PrintedNumber(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace satchel
