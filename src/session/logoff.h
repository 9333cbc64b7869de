// Logoff, the single way out, and the emptying of the work directory.
#pragma once

#include "session/session.h"

namespace satchel {

// Writes the caller's data and the host's files, hangs up or returns the
// caller to the BBS as the session's EndKind says, and gives the exit status.
int Logoff(Session& s);
void EmptyWorkDirectory(Session& s);

}  // namespace satchel
