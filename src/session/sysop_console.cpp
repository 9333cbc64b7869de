// Paging the sysop from the caller's side, and the chat it may start.
#include "session/sysop_console.h"

#include <string>

#include "common/bytes.h"
#include "session/prompts.h"
#include "session/read_line.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Pages the sysop for up to ten passes of one second each and hands over to Chat when Esc is
// pressed at the console. A ChatState of -1 means that a page comes first; with another value
// PageSysop goes straight to Chat.
constexpr int kPagePasses = 10;
constexpr int kCtrlK = 11;
constexpr int kEsc = 27;

}  // namespace

void PageSysop(Session& s) {
  if (s.run.ChatState == -1) {
    s.run.ChatState = 0;
    const std::string& sysop = s.config.SysopName;
    if (!s.caller.PageBell) {
      PrintLine(s, "Sorry, " + sysop + " isn't available for chat.");
      PressEnter(s);
      return;
    }
    PrintLine(s, "Paging " + sysop + "  <CTRL-K Aborts> ");
    s.console.screen().WriteText(std::string("Press <ESC> to Chat with User.") + kCrLf);
    for (int pass = 0; pass < kPagePasses; ++pass) {
      PrintText(s, ". ");
      if (s.caller.PageBell) s.console.Beep();
      s.console.Refresh();
      s.clock.WaitSeconds(1);
      // Receive is called only when Peek shows a byte waiting, so a silent caller does not hold up
      // the page.
      int from_caller = s.link.Peek() >= 0 ? s.link.Receive() : -1;
      int key = s.console.PollKey();
      if (key == kEsc) {
        Chat(s);
        return;
      }
      if (from_caller == kCtrlK || key == kCtrlK) break;
    }
    PrintLine(s, std::string(kCrLf) + "Sorry, " + sysop + " must have stepped out");
    PressEnter(s);
    return;
  }
  Chat(s);
}

}  // namespace satchel
