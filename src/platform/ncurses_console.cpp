// The ncurses renderer and keyboard: the 80 x 25 cells drawn as Unicode with
// the PC's colours on the sysop's terminal, keys read without waiting.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/ncurses_console.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace satchel::platform {

namespace {

constexpr int kEscDelayMs = 25;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBrightBit = 0x08;

// Curses key codes and the PC scan codes of the same keys.
constexpr std::pair<int, int> kScanCodes[] = {
    {KEY_F(1), 0x3B},  {KEY_F(2), 0x3C},  {KEY_F(3), 0x3D},  {KEY_F(4), 0x3E},  {KEY_F(5), 0x3F},
    {KEY_F(6), 0x40},  {KEY_F(7), 0x41},  {KEY_F(8), 0x42},  {KEY_F(9), 0x43},  {KEY_F(10), 0x44},
    {KEY_F(11), 0x85}, {KEY_F(12), 0x86}, {KEY_HOME, 0x47},  {KEY_UP, 0x48},    {KEY_PPAGE, 0x49},
    {KEY_LEFT, 0x4B},  {KEY_RIGHT, 0x4D}, {KEY_END, 0x4F},   {KEY_DOWN, 0x50},  {KEY_NPAGE, 0x51},
    {KEY_IC, 0x52},    {KEY_DC, 0x53},
};

// The PC's colour bits are blue, green, red; curses numbers them red, green,
// blue. The same table converts both ways.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Only the character type matters to ncurses; numbers and collation stay in
// the C locale the rest of the door expects.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class NcursesConsole final : public LocalConsole {
 public:
  NcursesConsole(int fd, FILE* in, FILE* out, SCREEN* term) : fd_(fd), in_(in), out_(out), term_(term) {
    set_term(term_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    if (has_colors()) {
      start_color();
      SetUpColours();
    }
    Draw();
  }
  ~NcursesConsole() override { Close(); }

  int PollKey() override {
    if (closed_ || suspended_) return kNoKey;
    set_term(term_);
    for (;;) {
      int ch = getch();
      if (ch == ERR) return kNoKey;
      int key = TranslateKey(ch);
      if (key != kNoKey) return key;
    }
  }

  void Beep() override {
    LocalConsole::Beep();
    if (closed_ || suspended_) return;
    set_term(term_);
    beep();
  }

  void Refresh() override {
    if (closed_ || suspended_) return;
    if (screen_.generation() == drawn_generation_ && screen_.cursor_visible() == drawn_cursor_visible_) return;
    Draw();
  }

  void Suspend() override {
    if (closed_ || suspended_) return;
    set_term(term_);
    endwin();
    suspended_ = true;
  }

  void Resume() override {
    if (closed_ || !suspended_) return;
    suspended_ = false;
    set_term(term_);
    reset_prog_mode();
    clearok(curscr, TRUE);
    Draw();
  }

  int KeyboardDescriptor() const override { return closed_ ? -1 : fd_; }
  int TerminalDescriptor() const override { return closed_ ? -1 : fd_; }
  bool headless() const override { return false; }

  void Close() override {
    if (closed_) return;
    set_term(term_);
    endwin();
    delscreen(term_);
    std::fclose(in_);
    std::fclose(out_);
    fd_ = -1;
    LocalConsole::Close();
  }

 private:
  // Every key is the sysop's activity, so none is dropped here: keys the
  // door has no use for still arrive, as the PC's extended codes.
  static int TranslateKey(int ch) {
    if (ch == KEY_BACKSPACE || ch == 127) return 8;
    if (ch >= 0 && ch <= 255) return ch;
    if (ch == KEY_ENTER) return '\r';
    if (ch == KEY_RESIZE || ch == KEY_MOUSE) return kNoKey;  // not typed
    for (const auto& [curses, scan] : kScanCodes) {
      if (ch == curses) return kExtendedKey + scan;
    }
    return kExtendedKey;
  }

  void SetUpColours() {
    sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 128;
    int foregrounds = sixteen_ ? 16 : 8;
    if (COLOR_PAIRS < foregrounds * 8) return;  // monochrome drawing
    colours_ = true;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        short pair = PairOf(static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg));
        if (pair == 0) continue;  // pair 0 is the fixed white on black
        short curses_fg = static_cast<short>(kCursesColour[fg & 7] + (fg & kBrightBit));
        init_pair(pair, curses_fg, kCursesColour[bg]);
      }
    }
  }

  // Grey on black lands on pair 0, which ncurses keeps as white on black.
  short PairOf(std::uint8_t fg, std::uint8_t bg) const {
    return sixteen_ ? static_cast<short>(bg * 16 + (fg ^ 7)) : static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
  }

  void DrawCell(int row, int col, const Cell& cell) {
    std::uint8_t fg = cell.attr & 0x0F;
    std::uint8_t bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colours_) pair = PairOf(fg, bg);
    if ((fg & kBrightBit) && !sixteen_) attrs |= A_BOLD;
    if (!colours_ && bg != 0) attrs |= A_REVERSE;
    if (cell.attr & kBlinkBit) attrs |= A_BLINK;
    wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvadd_wch(row - 1, col - 1, &cc);  // ERR past the terminal's edge: clipped
  }

  void Draw() {
    set_term(term_);
    const Screen& cells = screen_;  // reading must not bump the generation
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) DrawCell(r, c, cells.At(r, c));
    }
    drawn_generation_ = screen_.generation();
    drawn_cursor_visible_ = screen_.cursor_visible();
    curs_set(drawn_cursor_visible_ ? 1 : 0);
    move(screen_.row() - 1, screen_.col() - 1);
    refresh();
  }

  int fd_;
  FILE* in_;
  FILE* out_;
  SCREEN* term_;
  bool suspended_ = false;
  bool colours_ = false;
  bool sixteen_ = false;
  unsigned long drawn_generation_ = 0;
  bool drawn_cursor_visible_ = true;
};

}  // namespace

std::unique_ptr<LocalConsole> OpenNcursesConsole(int fd, std::string* error) {
  const char* term_name = std::getenv("TERM");
  if (!term_name || !*term_name) {
    *error = "TERM is not set";
    close(fd);
    return nullptr;
  }
  UseUtf8Locale();
  int in_fd = dup(fd);
  FILE* in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  FILE* out = in ? fdopen(fd, "w") : nullptr;
  if (!in || !out) {
    *error = std::strerror(errno);
    if (in) std::fclose(in); else if (in_fd >= 0) close(in_fd);
    close(fd);
    return nullptr;
  }
  SCREEN* term = newterm(term_name, out, in);
  if (!term) {
    *error = std::string("no terminal description for ") + term_name;
    std::fclose(in);
    std::fclose(out);
    return nullptr;
  }
  return std::make_unique<NcursesConsole>(fd, in, out, term);
}

}  // namespace satchel::platform
