// The main command loop and its dispatch table.
#include "main/main_loop.h"

#include <string>

#include "common/text.h"
#include "packet/download.h"
#include "reply/reply_upload.h"
#include "session/config_menu.h"
#include "session/display_file.h"
#include "session/logoff.h"
#include "session/prompts.h"
#include "session/read_line.h"
#include "session/session_clock.h"
#include "session/statistics.h"
#include "session/status_lines.h"
#include "session/sysop_console.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Runs the caller's commands one pass at a time: show the menu if wanted, show time left and
// prompt, read an answer of up to two letters, dispatch on its first key. CommandKey carries over
// between passes, so a command can ask for the menu by leaving '?' in it. The loop has no exit of
// its own: Logoff throws DoorExit, and SessionEnding is tested before and after each dispatch to
// get there.
constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr int kLastTextRow = 23;
constexpr int kCommandLength = 2;

void ShowMenu(Session& s) {
  platform::Screen& screen = s.console.screen();
  screen.ClearRows(1, kLastTextRow, kBrightWhite);
  screen.MoveCursor(1, 1);
  SendText(s, "\f");
  ShowDisplayFile(s, InDirectory(s.run.HomeDirectory, s.term.GraphicsMode ? "satchelg.men" : "satchel.men"));
}

// The session's last words (time up, keyboard timeout) stay the last thing
// on both screens: nothing is drawn after them on the way to the logoff.
void ShowStatusLineUnlessEnding(Session& s) {
  if (!s.run.SessionEnding) ShowStatusLine(s);
}

void ShowPrompt(Session& s) {
  const std::string& white = s.term.ColourSequences[static_cast<int>(TextColour::White)];
  std::string prompt = white + s.run.ProgramName + s.term.CurrentColour + " Command? ";
  auto [row, col] = WriteLocalAnsi(s, prompt);
  s.console.screen().MoveCursor(row, col);
  SendText(s, prompt);
}

}  // namespace

int DispatchCommand(Session& s, int key) {
  switch (key) {
    case 'W':
      ShowStatistics(s);
      PressEnter(s);
      break;
    case 'C':
      ConfigurationMenu(s);
      ShowStatusLineUnlessEnding(s);
      break;
    case 'G':
      s.run.EndSession(SessionEnd::Goodbye);
      break;
    case 'Q':
      s.run.EndSession(SessionEnd::ReturnToBbs);
      break;
    case 'X':
      s.caller.ExpertMode = static_cast<std::int16_t>(~s.caller.ExpertMode);
      break;
    case 'D': {
      EmptyWorkDirectory(s);
      const DownloadResult download = DownloadPacket(s);
      if (download.ReplyExpected) {
        SettleDownloadPointers(s, download);
        ReceiveReplyOfSameRun(s);
        FinishDownload(s);
      }
      ShowStatusLineUnlessEnding(s);
      break;
    }
    case 'U':
      EmptyWorkDirectory(s);
      ReceiveReplyPacket(s);
      ShowStatusLineUnlessEnding(s);
      break;
    case 'M':
      // Colour is offered only to a terminal that can show it; turning it
      // off is always allowed.
      if (s.term.AnsiCapable == 0 && !s.term.GraphicsMode) {
        PrintLine(s, std::string(kCrLf) + "Your terminal does not show ANSI colour, so colour stays off.");
        break;
      }
      ToggleGraphics(s);
      return '?';  // the menu comes back in the next pass
    case 'H':
      ShowDisplayFile(s, InDirectory(s.run.HomeDirectory, "satchel.hlp"));
      PressEnter(s);
      break;
    case 'O':
      s.run.ChatState = -1;
      PageSysop(s);
      break;
    default:  // "?", an empty answer, anything else: the next pass
      break;
  }
  return key;
}

Answer MainLoopPass(Session& s, int previous_key) {
  WriteLocal(s, kCrLf);
  if (previous_key == '?' || s.caller.ExpertMode != -1) ShowMenu(s);

  s.run.GoodbyeAfterTransfer = false;
  SetColour(s, TextColour::White);
  s.input.TypeAhead.clear();
  ShowTimeLeft(s, "\x1B[0m");
  ShowPrompt(s);

  s.input.TypeAhead.clear();
  Answer answer = ReadLine(s, {.length = kCommandLength, .upper_case = true});
  if (s.run.SessionEnding) return answer;
  if (answer.text.size() == 2 && answer.text[1] == 'G') s.run.GoodbyeAfterTransfer = true;
  answer.key = DispatchCommand(s, answer.key);
  return answer;
}

int MainLoop(Session& s) {
  int key = -1;
  do {
    key = MainLoopPass(s, key).key;
  } while (!s.run.SessionEnding);
  if (s.run.EndKind == SessionEnd::Abnormal) s.run.AbnormalExit = 1;
  return Logoff(s);
}

}  // namespace satchel
