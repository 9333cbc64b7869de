// The main command loop: menu, time left, prompt, one- or two-letter
// command, dispatch. It ends through Logoff, which it calls itself.
#pragma once

#include "session/read_line.h"
#include "session/session.h"

namespace satchel {

// One pass: the menu (unless the caller is in expert mode, or after "?" or
// M, whose key the previous pass gave), time left, prompt, answer, command.
// A command or a prompt that ends the session sets SessionEnding and
// returns. The answer comes back with the key the next pass is given.
Answer MainLoopPass(Session& s, int previous_key = -1);
// The command of an answer's key; the key the next pass is given ('?'
// after M, whose menu comes back).
int DispatchCommand(Session& s, int key);
// The passes until the session ends, then the logoff; the exit status.
int MainLoop(Session& s);

}  // namespace satchel
