// The sysop's two status rows and the clock on them.
#include "session/status_lines.h"

#include <string>

#include "common/bytes.h"
#include "common/text.h"
#include "session/session_clock.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Draws rows 24 and 25 of the local screen and afterwards refreshes only the clock digits.
// ShowStatusLine clears the screen, paints both rows, then sets the text window to rows 1 to 23
// with the cursor at its top. It also records the drawn time in s.time, and UpdateStatusClock
// compares the present time with that record, so the full drawing has to come first.
constexpr std::uint8_t kStatusAttr = 0x70;  // black on white
constexpr std::uint8_t kBlinkAttr = 0xF0;   // the same, blinking
constexpr int kStatusRow = 24;
constexpr int kKeysRow = 25;
constexpr int kLastTextRow = 23;
constexpr int kStatusWidth = 79;
constexpr int kNameCol = 2;
constexpr int kSpeedCol = 60;
constexpr int kLogonCol = 68;
constexpr int kClockCol = 74;
constexpr int kColonCol = 76;
constexpr int kMinuteCol = 77;

struct Label {
  int col;
  const char* text;
};
constexpr Label kKeyLabels[] = {
    {2, "[F7]=Immediate Logoff"},
    {27, "[F8]=Return to BBS"},
    {49, "[F10]=Chat ON"},
    {65, "[Esc]=Chat OFF"},
};

void RememberClock(Session& s, const platform::TimeOfDay& now) {
  s.time.StatusClockDrawn = platform::FormatClock(now);
  s.time.StatusMinuteDrawn = now.minute;
}

// Centred in row 24, unless the name reaches the centre: then it starts in
// the column just past the name.
int StatusProgramColumn(int name_length, int program_length) {
  // With a 20-character program text the centre is (79 - 20) / 2 = 29. A 10-character name ends
  // before that, so 29 stands; a 40-character name gives 2 + 40 = 42 instead.
  int centre = (kStatusWidth - program_length) / 2;
  int after_name = kNameCol + name_length;
  return after_name > centre ? after_name : centre;
}

}  // namespace

void ShowStatusLine(Session& s) {
  platform::Screen& screen = s.console.screen();
  screen.SetWindow(1, platform::Screen::kRows);
  PrintLine(s, "\f");

  platform::TimeOfDay now = s.clock.Now();
  const std::string blanks(kStatusWidth, ' ');
  screen.PutDirect(kStatusRow, 1, blanks, kStatusAttr);
  UpdateMinutes(s);

  std::string name = TrimField(s.caller.UserName);
  screen.PutDirect(kStatusRow, kNameCol, name, kStatusAttr);
  std::string program = s.run.ProgramName + " " + s.run.ProgramVersion;
  int program_col = StatusProgramColumn(static_cast<int>(name.size()), static_cast<int>(program.size()));
  // A very long name can push the program text past the last column, and it is then left out.
  // Speed, logon time and clock are drawn later, so they win where they overlap it.
  if (program_col <= platform::Screen::kCols)
    screen.PutDirect(kStatusRow, program_col, program, kStatusAttr);
  screen.PutDirect(kStatusRow, kSpeedCol, "(" + s.caller.ConnectSpeed + ")", kStatusAttr);
  screen.PutDirect(kStatusRow, kLogonCol, s.caller.LogonTime, kStatusAttr);
  screen.PutDirect(kStatusRow, kClockCol, TwoDigits(now.hour) + ":" + TwoDigits(now.minute), kStatusAttr);
  screen.PutDirect(kStatusRow, kColonCol, ":", kBlinkAttr);
  RememberClock(s, now);

  screen.PutDirect(kKeysRow, 1, blanks, kStatusAttr);
  for (const Label& label : kKeyLabels) screen.PutDirect(kKeysRow, label.col, label.text, kStatusAttr);

  screen.SetWindow(1, kLastTextRow);
  SetColour(s, TextColour::Yellow);
  screen.MoveCursor(1, 1);
}

void UpdateStatusClock(Session& s) {
  platform::TimeOfDay now = s.clock.Now();
  // Both the formatted clock and the minute must differ from what was last drawn before anything
  // is repainted. Only the digits are rewritten below, which leaves the blinking colon alone.
  if (platform::FormatClock(now) == s.time.StatusClockDrawn || now.minute == s.time.StatusMinuteDrawn) return;
  RememberClock(s, now);
  platform::Screen& screen = s.console.screen();
  screen.PutDirect(kStatusRow, kClockCol, TwoDigits(now.hour), kStatusAttr);
  screen.PutDirect(kStatusRow, kMinuteCol, TwoDigits(now.minute), kStatusAttr);
}

}  // namespace satchel
