// What the caller and the sysop have typed outside a prompt.
#pragma once

#include <string>

#include "terminal/terminal.h"

namespace satchel {

// Ctrl-K or space on either keyboard. The keyboards are looked at once in
// 100 ms of the clock at most; in between, nothing is read and no key came.
bool CheckAbortKey(Terminal& s);
// Reads and returns what the caller has sent and not yet been read.
std::string DrainCallerInput(Terminal& s);

}  // namespace satchel
