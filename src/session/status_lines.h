// The sysop's two status rows (24 and 25) and the clock on them.
#pragma once

#include "session/session.h"

namespace satchel {

void ShowStatusLine(Session& s);
void UpdateStatusClock(Session& s);

}  // namespace satchel
