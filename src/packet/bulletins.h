// The new bulletins, found at start-up, copied into the packet as BLT-0.n.
#pragma once

#include "session/session.h"

namespace satchel {

// Copies every new bulletin into WorkDirectory as BLT-0.<number>.
void CopyNewBulletins(Session& s);

}  // namespace satchel
