// The import of the reply file the work directory holds, as an upload
// makes it once the packet is unpacked.
#pragma once

#include "formats/reply_file.h"
#include "reply/reply_upload.h"

namespace satchel::testing {

// Nothing is imported when there is none.
inline ImportSummary ImportRepliesInWork(Session& s) {
  platform::File file;
  if (!OpenReplyFile(s.config.WorkDirectory, s.config.BbsId, file)) return {};
  return ImportReplies(s, file);
}

}  // namespace satchel::testing
