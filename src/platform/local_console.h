// The sysop's local screen and keyboard: 80 x 25 cells of CP437 character
// and PC attribute, an ANSI interpreter in front of it (the console device),
// an ncurses renderer on the sysop's terminal, or nothing drawn when headless.
// It stands for local_console.cpp, screen.cpp, ansi_interpreter.cpp and cp437.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Keys: 0-255 are ordinary bytes (Backspace arrives as 8, ESC as 27);
// extended keys are kExtendedKey + the PC scan code, and a key the PC has
// no code for is kExtendedKey itself.
constexpr int kNoKey = -1;
constexpr int kExtendedKey = 0x100;
constexpr int kKeyF5 = kExtendedKey + 0x3F;
constexpr int kKeyF7 = kExtendedKey + 0x41;
constexpr int kKeyF8 = kExtendedKey + 0x42;
constexpr int kKeyF10 = kExtendedKey + 0x44;

// The cells, the cursor and the text window. Rows and columns are 1-based.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();
  Cell& At(int row, int col);
  const Cell& At(int row, int col) const;

  int row() const { return row_; }
  int col() const { return col_; }
  void MoveCursor(int row, int col);  // clamped to the screen
  bool cursor_visible() const { return cursor_visible_; }
  void ShowCursor(bool visible) { cursor_visible_ = visible; }

  std::uint8_t attr() const { return attr_; }
  void SetAttr(std::uint8_t attr) { attr_ = attr; }

  // Rows top..bottom scroll; the door keeps 1..23 (24 and 25 are its
  // status lines) and makes 1..25 the window only to clear everything.
  void SetWindow(int top, int bottom);
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  // The door's screen writer: text at the cursor in the current attribute,
  // CR, LF, BS and BEL acted on, the window scrolled at its bottom, a form
  // feed clearing the window. No escape sequences are interpreted.
  void WriteText(std::string_view text);
  // Text a caller sent: every byte is a character, control characters
  // drawn as their CP437 symbols and never acted on; it wraps and scrolls
  // like any other text.
  void WriteShown(std::string_view text);
  // Characters written straight into the cells; the cursor does not move.
  void PutDirect(int row, int col, std::string_view text, std::uint8_t attr);
  // Characters written straight into the cells, keeping the cells' colours.
  void PutCharsKeepAttr(int row, int col, std::string_view text);
  // Rows r1..r2, every column, filled with blanks in attr.
  void ClearRows(int r1, int r2, std::uint8_t attr);
  // Rows r1..r2: characters blanked, colours kept.
  void BlankRows(int r1, int r2);
  // Rows top..bottom move up one; the new bottom row is blank in fill_attr.
  void ScrollUp(int top, int bottom, std::uint8_t fill_attr);
  // Erases from the cursor to the end of its row in the current attribute.
  void EraseToEndOfLine();

  std::vector<Cell> SaveCells() const;
  void RestoreCells(const std::vector<Cell>& cells);

  // A row as UTF-8 text (CP437 mapped), trailing blanks kept.
  std::string RowText(int row) const;
  // The whole screen, 25 lines of UTF-8, trailing blanks removed.
  std::string Dump() const;
  // Bumped by every change, so the renderer knows when to redraw.
  unsigned long generation() const { return generation_; }
  void Touch() { ++generation_; }

 private:
  template <bool kShown>
  void Write(std::string_view text);

  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1, col_ = 1;
  int top_ = 1, bottom_ = 23;
  std::uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
  unsigned long generation_ = 0;
};

// CP437 byte to its Unicode character, UTF-8 encoded.
std::string Cp437ToUtf8(std::uint8_t ch);
char32_t Cp437ToUnicode(std::uint8_t ch);

// Plays the DOS console driver: bytes written to the console device are
// interpreted here (SGR colours with bold and blink, cursor position and
// moves, erase line, erase screen, save and restore cursor). Plain bytes are
// written at the cursor. It keeps to the screen's text window: a clear
// blanks the window and homes the cursor there, a move stops at its edges,
// and a line feed past its bottom scrolls the window alone.
class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(Screen& screen) : screen_(screen) {}
  void Write(std::string_view bytes);
  void WriteChar(char c);

 private:
  void Plain(char c);
  int WindowRow(int row) const;
  void MoveInWindow(int row, int col);
  void LineFeed();
  void Execute(std::string_view sequence);
  void EraseLine(int mode);
  void EraseDisplay(int mode);

  Screen& screen_;
  std::string pending_;  // an escape sequence not yet complete
  bool overlong_ = false;  // pending_ grew too long: drop it at its end
  int saved_row_ = 1, saved_col_ = 1;
};

class LocalConsole {
 public:
  // One that draws nothing and has no keyboard (console_choice.h opens one
  // that draws).
  static std::unique_ptr<LocalConsole> Headless();
  virtual ~LocalConsole() = default;

  Screen& screen() { return screen_; }
  // The console device: the ANSI path.
  void WriteAnsi(std::string_view bytes) { ansi_.Write(bytes); }
  void WriteAnsiChar(char c) { ansi_.WriteChar(c); }

  // One key without waiting, or kNoKey (always, when headless).
  virtual int PollKey() { return kNoKey; }
  virtual void Beep() {}
  // Draws what changed (nothing when headless).
  virtual void Refresh() {}
  // Hands the terminal to a child program and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // For poll() while waiting; -1 when headless.
  virtual int KeyboardDescriptor() const { return -1; }
  // stdio for children that use the console; -1 when headless.
  virtual int TerminalDescriptor() const { return -1; }
  virtual bool headless() const { return true; }
  // Ends drawing; writes SATCHEL_SCREEN_DUMP when that is set.
  virtual void Close();

 protected:
  LocalConsole() : ansi_(screen_) {}
  Screen screen_;
  AnsiInterpreter ansi_;
  bool closed_ = false;
};

}  // namespace satchel::platform
