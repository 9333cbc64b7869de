// File transfer through the outside protocol driver: the three-line batch
// file ROZAVAD.BAT in the node directory, run on the caller's line.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

enum class TransferDirection { Send, Receive };

inline constexpr char kTransferBatchName[] = "ROZAVAD.BAT";

// RunTransfer's status when the work directory could not be made current:
// nothing was run, and the sysop's error log says why.
inline constexpr int kTransferNotRun = -1;
inline constexpr char kTransferNotRunText[] = "The transfer could not be started; the sysop has been told.";

std::string TransferBatchPath(const Session& s);
// The batch file's three lines, CR LF each.
std::string TransferBatchText(const Session& s, TransferDirection direction);

// Writes and runs the batch with WorkDirectory as the current directory,
// makes what came in private, then runs PostTransferCommand. Returns the
// batch's exit status (that of the last program it ran); non-zero also when
// no protocol is chosen or the batch file cannot be written, and
// kTransferNotRun when the work directory could not be made current.
int RunTransfer(Session& s, TransferDirection direction);

}  // namespace satchel
