// The chat between sysop and caller: lines read from both keyboards until
// the sysop presses Esc.
#include <string>

#include "common/bytes.h"
#include "session/read_line.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr int kChatLineLength = 78;

}  // namespace

void Chat(Session& s) {
  PrintLine(s, TextColour::White, std::string(kCrLf) + s.config.SysopName + " is here!\a" + kCrLf);
  s.run.ChatState = 1;
  // The first ReadLine returns at once and puts the cursor back a line.
  s.input.TypeAhead = kCr;
  for (;;) {
    SetColour(s, TextColour::Yellow);
    s.term.ChatMode = true;
    ReadLine(s, {.length = kChatLineLength});
    if (s.run.SessionEnding) break;
    // The word carried by the wrap starts the next line on both screens.
    PrintText(s, s.input.TypeAhead);
    if (s.run.ChatState != 1) break;
  }
  s.term.ChatMode = false;
  s.term.EraseCount = 0;
  s.input.ChatPending.clear();
}

}  // namespace satchel
