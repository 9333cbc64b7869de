// The U command: receive a REP packet and import its replies; it stands for
// receive_reply.cpp and import_replies.cpp.
#pragma once

#include "platform/files.h"
#include "session/session.h"

namespace satchel {

// Receives ReplyName into WorkDirectory (by the caller's protocol, or a
// copy in local mode; nothing with ProtocolKind 2), unpacks it with the
// caller's archiver and imports the reply file it holds.
void ReceiveReplyPacket(Session& s);
// The reply packet that came in with the download's own transfer, by a
// both-ways protocol: unpacked and imported without a reception of its own.
void ReceiveReplyOfSameRun(Session& s);

// Stores the replies of the reply file in the host's message bases and
// carries out the caller's control messages and TODOOR.EXT. Leaves
// ImportedCount and PassedIdCheck. The reply file is the packet's, opened
// and checked to be a regular file.
void ImportReplies(Session& s, const platform::File& reply_file);

}  // namespace satchel
