// The steps of one download, shared by the files of the D command (see
// download.h).
#pragma once

#include <cstdint>

#include "session/session.h"

namespace satchel {

struct DownloadResult;  // download.h

enum class ScanOutcome {
  Captured,     // the packet holds at least one message
  Nothing,      // nothing new or nothing selected
  WriteFailed,  // a packet file could not be written
};

struct ScanTotals {
  ScanOutcome outcome = ScanOutcome::Nothing;
  std::int32_t captured = 0;  // messages in the packet
  std::int32_t personal = 0;  // of them, to the caller
};

// CONTROL.DAT, the scan table and the export of every selected conference,
// then the totals. Pointers move forward in memory.
ScanTotals ScanConferences(Session& s);

// Screen files, new bulletins and NEWFILES.DAT. False when NEWFILES.DAT
// could not be written.
bool AddExtras(Session& s);
// Runs the caller's archiver over the work directory.
void ArchivePacket(Session& s);
// Local copy or transfer, with the prompts, the re-send and the rollback;
// with a both-ways protocol, the rollback and goodbye wait for the reply.
DownloadResult DeliverPacket(Session& s, std::int16_t messages_today);

// After a transfer: waits until the line has been quiet for a tenth of a second
// (ten seconds at most, or until the carrier goes), throwing away all that
// arrives, so protocol leftovers never answer the next prompt.
void DrainLine(Session& s);

// The packet could not be built: the caller is told, nothing is sent and
// the pointers go back.
void ReportWriteFailure(Session& s, std::int16_t messages_today);

}  // namespace satchel
