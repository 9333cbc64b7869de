// CONTROL.DAT: the board, the caller and the list of conferences.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

// The whole file; every line ends with CR LF, the last one too.
std::string ControlFileText(Session& s);
// Writes WorkDirectory\control.dat. False when it cannot be written.
bool WriteControlFile(Session& s);

}  // namespace satchel
