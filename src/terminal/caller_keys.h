// What the caller and the sysop have typed outside a prompt.
#pragma once

#include "terminal/terminal.h"

namespace satchel {

bool CheckAbortKey(Terminal& s);  // Ctrl-K or space on either keyboard
// Reads what the caller has sent and not yet been read into WorkText.
void DrainCallerInput(Terminal& s);

}  // namespace satchel
