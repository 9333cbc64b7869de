// The main command loop: menu, time left, prompt, one- or two-letter
// command, dispatch. It ends only through Logoff.
#pragma once

#include "session/session.h"

namespace satchel {

// One pass: menu, prompt, answer, command. Logoff throws DoorExit.
void MainLoopPass(Session& s);
void DispatchCommand(Session& s);
[[noreturn]] void MainLoop(Session& s);

}  // namespace satchel
