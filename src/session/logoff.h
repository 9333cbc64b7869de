// Logoff, the single way out, and the emptying of the work directory.
#pragma once

#include "session/session.h"

namespace satchel {

// Writes the caller's data and the host's files, then throws DoorExit.
[[noreturn]] void Logoff(Session& s);
void EmptyWorkDirectory(Session& s);

}  // namespace satchel
