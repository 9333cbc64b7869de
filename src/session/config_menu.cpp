// The C command: five packet switches, the archiver, the transfer protocol,
// all pointers high or low, and the way into the conference screen.
#include "session/config_menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/door_user_file.h"
#include "host/conference_table.h"
#include "session/conference_select.h"
#include "session/prompts.h"
#include "session/protocol_choice.h"
#include "session/read_line.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Draws a nine-item menu on both screens and loops on single keys until Enter or the end of the
// session. Items 1 to 5 flip a setting in the caller state at once; the others hand over to a
// sub-screen that does its own prompting. Each pass redraws the menu from the session state, so a
// change shows without further bookkeeping. Every return from a prompt is followed by a look at
// SessionEnding before its answer is used.
constexpr std::uint8_t kBrightWhiteOnBlack = 0x0F;
constexpr int kLastTextRow = 23;
constexpr int kMenuRow = 5;
constexpr int kMenuIndent = 20;
// Keeps a name on one 80-column row: 4 columns of item number, 30 of label and 44 of value make
// 78.
constexpr std::size_t kValueWidth = 44;

constexpr char kTitle[] = "Satchel Configuration Menu";
constexpr std::array<const char*, 7> kLabels = {
    "Receive NEW Bulletins       : ", "Receive NEW Files List      : ",
    "Receive Messages From You   : ", "Receive ONLY Messages To You: ",
    "Include Mail to 'ALL'       : ", "Archive Format you now use  : ",
    "Current Transfer Protocol   : ",
};
constexpr char kPointersItem[] = "Set Pointers to High or Low Message Number";
constexpr char kConferencesItem[] = "Set Conference Scans and Message Pointers";
constexpr char kMenuPrompt[] = "Enter your choice or <ENTER> to Return to Main? ";

// Returns a reference into the caller state, so assigning to it changes the setting itself. The
// item must be 1 to 5, as the index is not checked, and the order here must match the first five
// labels.
Setting& SettingOfItem(Session& s, int item) {
  CallerState& c = s.caller;
  std::array<Setting*, 5> settings = {&c.ReceiveBulletins, &c.ReceiveNewFiles, &c.ReceiveFromYou,
                                      &c.OnlyToYou, &c.IncludeAll};
  return *settings[static_cast<std::size_t>(item - 1)];
}

std::string ArchiverName(const Session& s) {
  const Archiver* archiver = ChosenArchiver(s.config, s.caller.ArchiverChoice);
  return archiver != nullptr ? archiver->name : std::string();
}

std::string ProtocolName(const Session& s) {
  const Protocol* protocol = ChosenProtocol(s);
  return protocol != nullptr ? protocol->name : "None";
}

void PurgeCallerInput(Session& s) {
  if (!s.term.LocalMode) s.link.PurgeInput();
}

void ShowValueItem(Session& s, int item, std::string_view value) {
  ShowItemNumber(s, std::to_string(item));
  PrintText(s, TextColour::Cyan, kLabels[static_cast<std::size_t>(item - 1)]);
  PrintLine(s, TextColour::Yellow, value);
}

void DrawMenu(Session& s) {
  SetColour(s, TextColour::White);
  platform::Screen& screen = s.console.screen();
  screen.ClearRows(1, kLastTextRow, kBrightWhiteOnBlack);
  screen.MoveCursor(kMenuRow, 1);
  SendText(s, "\f");
  if (s.term.AnsiCapable != 0) {
    SendText(s, "\x1B[5;20H");
  } else {
    // Without ANSI there is no cursor positioning, so blank lines and spaces move the caller down
    // and across instead.
    for (int i = 0; i < kMenuRow; ++i) SendLine(s, " ");
    SendText(s, std::string(kMenuIndent, ' '));
  }
  PrintLine(s, std::string(kCrLf) + std::string(kMenuIndent, ' ') + kTitle + kCrLf);

  for (int item = 1; item <= 5; ++item) ShowValueItem(s, item, SettingOfItem(s, item).text);
  ShowValueItem(s, 6, ArchiverName(s).substr(0, kValueWidth));
  ShowValueItem(s, 7, ProtocolName(s).substr(0, kValueWidth));
  ShowItemNumber(s, "8");
  PrintLine(s, TextColour::Cyan, kPointersItem);
  ShowItemNumber(s, "9");
  PrintLine(s, TextColour::Cyan, kConferencesItem);

  PrintText(s, TextColour::White, std::string(kCrLf) + kMenuPrompt);
}

// The choice is stored counting from 1, as shown, while the table counts from 0. With three
// archivers "3" is taken; "4", or "x", which reads as 0, leaves the old choice standing.
void ChooseArchiver(Session& s) {
  const auto& table = s.config.ArchiverTable;
  PrintLine(s, TextColour::Cyan, std::string(kCrLf) + "Select an archive format to use!" + kCrLf);
  for (std::size_t k = 1; k <= table.size(); ++k) {
    PrintText(s, TextColour::Yellow, "(" + std::to_string(k) + ") ");
    PrintLine(s, TextColour::Magenta, table[k - 1].name);
  }
  PrintText(s, TextColour::Green, std::string(kCrLf) + "Enter of archive type to use (ENTER Aborts)? ");
  const Answer answer = ReadLine(s, {.length = 2});
  if (s.run.SessionEnding || answer.text.empty()) return;
  std::int32_t k = NumericValue(answer.text);
  if (k >= 1 && k <= static_cast<std::int32_t>(table.size())) s.caller.ArchiverChoice = k;
}

void SetAllPointers(Session& s) {
  PrintLine(s, TextColour::Cyan, std::string(kCrLf) + "Set ALL high message read pointers to:");
  PrintText(s, "(H) High Message or (L) Low Message (H/L) (ENTER= Abort? ");
  const int key = ReadLine(s, {.length = 1, .upper_case = true}).key;
  if (s.run.SessionEnding || key < 'H') return;

  HostState& h = s.host;
  // The last entry that the count, both arrays and the fixed maximum all allow: 40 conferences
  // with arrays of 31 elements give 30. Sizes are cast before the subtraction, so an empty array
  // gives -1 and no pass through the loop, not a huge unsigned number.
  int last = std::min({h.ConferenceCount, static_cast<int>(h.ConfHighMsg.size()) - 1,
                       static_cast<int>(h.ConfLowMsg.size()) - 1, kMaxConferences});
  std::string word;
  if (key == 'H') {
    word = "high";
    for (int e = 1; e <= last; ++e) {
      // A high number below 1 counts as not read yet, so the range is fetched only for the
      // conferences that need it.
      if (h.ConfHighMsg[e] < 1) ReadMessageRange(s.host, e);
      // A base that could not be read has no range: keep the caller's
      // pointer rather than send every message of it next time.
      if (h.ConfHighMsg[e] >= 1) h.ConfLastRead[e] = h.ConfHighMsg[e];
    }
  } else {
    word = "low";
    for (int e = 1; e <= last; ++e) h.ConfLastRead[e] = h.ConfLowMsg[e];
  }
  PrintLine(s, TextColour::White,
            std::string(kCrLf) + "All message read pointers are now set to the " + word + " message number!");
  // Waits here because the menu's redraw would clear the message at once.
  PressEnter(s);
}

}  // namespace

void ShowItemNumber(Session& s, std::string_view text) {
  PrintText(s, TextColour::White, "(");
  PrintText(s, TextColour::Red, text);
  PrintText(s, TextColour::White, ") ");
}

void SelectProtocol(Session& s) {
  const auto& list = s.packet.ProtocolList;
  PrintLine(s, TextColour::Green, " ");
  // Starts at 1, so entry 0 of the list is not offered.
  for (std::size_t k = 1; k < list.size(); ++k) {
    PrintText(s, TextColour::Yellow, "(");
    PrintText(s, TextColour::White, list[k].letter);
    PrintText(s, TextColour::Yellow, ") ");
    PrintLine(s, TextColour::Cyan, list[k].name);
  }
  SetColour(s, TextColour::White);
  const std::string current = s.caller.ProtocolLetter;
  if (!current.empty()) {
    PrintText(s, std::string(kLf) + "Select a default file transfer protocol ( Enter ) = ");
    PrintText(s, TextColour::Green, current);
  } else {
    PrintLine(s, std::string(kLf) + "Select a default file transfer protocol ");
  }
  PrintText(s, "? ");
  const Answer answer = ReadLine(s, {.length = 1, .upper_case = true});
  if (s.run.SessionEnding) return;
  // Enter keeps the current protocol only if there is one; otherwise the empty answer goes on to
  // MatchProtocol.
  if (answer.text.empty() && !current.empty()) return;
  MatchProtocol(s, answer.text);
}

void ConfigurationMenu(Session& s) {
  for (;;) {
    DrawMenu(s);
    // Drops keys typed ahead, since a stray digit would act at once on a hot-key prompt.
    PurgeCallerInput(s);
    const int key = ReadLine(s, {.length = 1, .hot_key = true, .valid_keys = std::string("123456789") + kCr}).key;
    if (s.run.SessionEnding) return;

    if (key >= '1' && key <= '5') {
      Setting& setting = SettingOfItem(s, key - '0');
      // Replaces the whole setting, so the flag and the text shown in the menu stay in step: one
      // that is on gets "N" and becomes off with "No".
      setting = LetterToFlag(setting.on ? "N" : "Y");
    } else if (key == '6') {
      ChooseArchiver(s);
    } else if (key == '7') {
      SelectProtocol(s);
    } else if (key == '8') {
      SetAllPointers(s);
    } else if (key == '9') {
      ConferenceSelectScreen(s);
    } else if (key == '\r') {
      return;
    }
    // A sub-screen may have ended the session; without this the menu would be drawn once more.
    if (s.run.SessionEnding) return;
  }
}

}  // namespace satchel
