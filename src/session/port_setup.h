// The caller's port at start-up, and the stop when its driver is missing.
#pragma once

#include "session/session.h"

namespace satchel {

// Prepares the caller's line. On a missing driver: the four error lines, a
// local beep, and a StartupError with status 2.
void SetUpPort(Session& s);

}  // namespace satchel
