// File transfer through the outside protocol driver: the three-line batch
// file ROZAVAD.BAT in the node directory, run on the caller's line.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

enum class TransferDirection { Send, Receive };

inline constexpr char kTransferBatchName[] = "ROZAVAD.BAT";

std::string TransferBatchPath(const Session& s);
// The batch file's three lines, CR LF each.
std::string TransferBatchText(const Session& s, TransferDirection direction);

// Writes and runs the batch with WorkDirectory as the current directory,
// then runs PostTransferCommand. Returns the batch's exit status (that of
// the last program it ran); non-zero also when no protocol is chosen or the
// batch file cannot be written.
int RunTransfer(Session& s, TransferDirection direction);

}  // namespace satchel
