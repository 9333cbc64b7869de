// Placeholder until the reply upload lands.
#include "reply/reply_upload.h"

namespace satchel {

void ReceiveReplyPacket(Session&) {}
void ImportReplies(Session&) {}

}  // namespace satchel
