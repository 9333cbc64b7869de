// The main command loop: menu, time left, prompt, one- or two-letter
// command, dispatch. It ends through Logoff, which it calls itself.
#pragma once

#include "session/session.h"

namespace satchel {

// One pass: menu, prompt, answer, command. A command or a prompt that ends
// the session sets SessionEnding and returns.
void MainLoopPass(Session& s);
void DispatchCommand(Session& s);
// The passes until the session ends, then the logoff; the exit status.
int MainLoop(Session& s);

}  // namespace satchel
