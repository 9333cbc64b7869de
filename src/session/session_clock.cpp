// The session clock: minutes in the door from the time-of-day texts, the
// time-limit warnings, the shell credit and the minutes used at logoff.
// Only the time of day is used, so each midnight case is handled by hand.
#include "session/session_clock.h"

#include <string>

#include "platform/clock.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;
constexpr std::int16_t kTwoMinuteMarker = 50;
constexpr int kWarningPauseSeconds = 2;
// A shell that ran over midnight is credited this much.
constexpr std::int32_t kOverMidnightShellSeconds = 180;

constexpr char kTwoMinutesText[] = " 2 Mins Left!";
constexpr char kOneMinuteText[] = " 1 Min Left!";
constexpr char kTimeUpText[] = "\r\nSorry, your daily time limit has been exceeded!\r\n";
constexpr char kBel[] = "\a";

// The numeric value of two characters of "hh:mm:ss", as VAL reads them.
int TwoDigits(const std::string& text, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::int32_t SecondsNow(Session& s) { return s.clock.Now().SecondOfDay(); }

void UpdateMinutes(Session& s) {
  const std::string now = platform::FormatClock(s.clock.Now());
  const std::string& start = s.time.DoorStartTime;
  int start_hour = TwoDigits(start, 0);
  int minutes = TwoDigits(now, 3) - TwoDigits(start, 3);
  if (minutes < 0) {
    minutes += 60;
    ++start_hour;
  }
  int hours = TwoDigits(now, 0) - start_hour;
  if (hours < 0) hours += 24;
  // A started minute counts as a whole one.
  s.time.MinutesInDoor = static_cast<std::int16_t>(hours * 60 + minutes + 1);
  s.time.MinutesLeft =
      static_cast<std::int16_t>(s.caller.MinutesAllowed - s.time.MinutesInDoor - s.caller.MinutesBefore);
}

void CheckTimeLimit(Session& s) {
  UpdateMinutes(s);
  const int left = s.time.MinutesLeft;
  if (left >= 3) return;
  if (s.time.TimeWarning == 0 && left == 2) {
    PrintText(s, TextColour::Red, std::string(kTwoMinutesText) + kBel);
    s.clock.WaitSeconds(kWarningPauseSeconds);
    s.term.EraseCount = static_cast<int>(sizeof kTwoMinutesText - 1);
    EraseBack(s);
    s.time.TimeWarning = kTwoMinuteMarker;
  } else if (s.time.TimeWarning == kTwoMinuteMarker && left == 1) {
    // The one-minute warning only ever follows the two-minute one.
    s.time.TimeWarning = 0;
    PrintText(s, TextColour::Red, std::string(kOneMinuteText) + kBel);
    s.clock.WaitSeconds(kWarningPauseSeconds);
    s.term.EraseCount = static_cast<int>(sizeof kOneMinuteText - 1);
    EraseBack(s);
  }
  if (left <= 0) {
    SendText(s, kBel);
    PrintLine(s, TextColour::Red, kTimeUpText);
    s.run.SessionEnding = true;
  }
}

void CreditShellTime(Session& s) {
  const std::int32_t now = SecondsNow(s);
  s.time.KeyboardDeadline = now + s.time.KeyboardTimeout * 150 / 180;  // 150 s of 180
  std::int32_t elapsed = now - s.time.ShellStart;
  if (elapsed < 0) elapsed = kOverMidnightShellSeconds;
  s.time.ShellCredit = static_cast<std::int16_t>(s.time.ShellCredit + elapsed / 60);
}

int MinutesUsed(Session& s) {
  UpdateMinutes(s);
  int since_logon = SecondsNow(s) / 60 - s.caller.LogonMinute;
  if (since_logon < 0) since_logon += kMinutesPerDay;
  return s.time.MinutesInDoor + since_logon;
}

std::int32_t ReadySecond(Session& s) {
  std::int32_t ready = SecondsNow(s) + 1;
  if (ready > kSecondsPerDay) ready -= kSecondsPerDay;
  return ready;
}

void ShowTimeLeft(Session& s, std::string_view before) {
  UpdateMinutes(s);
  const auto& seq = s.term.ColourSequences;
  const std::string text = std::string(before) + seq[static_cast<int>(TextColour::Red)] + "(" +
                           seq[static_cast<int>(TextColour::Green)] + std::to_string(s.time.MinutesLeft) +
                           " left" + seq[static_cast<int>(TextColour::Red)] + ") ";
  SendText(s, text);
  auto [row, col] = WriteLocalAnsi(s, text);
  s.console.screen().MoveCursor(row, col);
  SetColour(s, TextColour::Cyan);
}

}  // namespace satchel
