// Paging the sysop (O): the bell, the wait, and the chat when the sysop
// answers.
#pragma once

#include "session/session.h"

namespace satchel {

void PageSysop(Session& s);

}  // namespace satchel
