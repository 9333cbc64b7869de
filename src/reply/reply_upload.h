// The U command: receive a REP packet and import its replies.
#pragma once

#include "session/session.h"

namespace satchel {

void ReceiveReplyPacket(Session& s);
void ImportReplies(Session& s);

}  // namespace satchel
