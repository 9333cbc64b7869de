// The U command: receive a REP packet and import its replies; it stands for
// receive_reply.cpp and import_replies.cpp.
#pragma once

#include <vector>

#include "platform/files.h"
#include "reply/import_screen.h"
#include "session/session.h"

namespace satchel {

// Receives ReplyName into WorkDirectory (by the caller's protocol, or a
// copy in local mode; nothing with ProtocolKind 2), unpacks it with the
// caller's archiver and imports the reply file it holds.
void ReceiveReplyPacket(Session& s);
// The reply packet that came in with the download's own transfer, by a
// both-ways protocol: unpacked and imported without a reception of its own.
void ReceiveReplyOfSameRun(Session& s);

// What one import did, for the summary after it.
struct ImportSummary {
  bool ours = false;       // the reply file is this BBS's, so it was imported
  bool too_short = false;  // not even one block
  int imported = 0;
  std::vector<NotStoredReply> not_stored;
};

// Stores the replies of the reply file in the host's message bases and
// carries out the caller's control messages and TODOOR.EXT. The reply file
// is the packet's, opened and checked to be a regular file.
ImportSummary ImportReplies(Session& s, const platform::File& reply_file);

}  // namespace satchel
