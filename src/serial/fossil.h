// The door's use of the caller's line: port set-up, carrier, driver errors.
#pragma once

#include "session/session.h"

namespace satchel {

// Activate, purge, flow control, rate, DTR. On a missing driver: the four
// error lines, a local beep, and a StartupError with status 2.
void SetUpPort(Session& s);
// True at once in local mode; otherwise up to five status readings.
bool CarrierPresent(Session& s);

}  // namespace satchel
