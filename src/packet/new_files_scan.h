// The new-files list of a download: the caller's last visit against the
// host's file directories, written as NEWFILES.DAT.
#pragma once

#include "formats/buffered_writer.h"
#include "session/session.h"

namespace satchel {

// Writes the header and the scans of the directories into out.
void NewFilesScan(Session& s, BufferedWriter& out);

}  // namespace satchel
