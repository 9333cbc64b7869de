// The sysop's side: status lines on rows 24-25, paging and chat.
#pragma once

#include "session/session.h"

namespace satchel {

void ShowStatusLine(Session& s);
void UpdateStatusClock(Session& s);
void PageSysop(Session& s);

}  // namespace satchel
