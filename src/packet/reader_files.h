// DOOR.ID and TOREADER.EXT in the packet: what lets the caller's offline
// reader join and leave conferences.
#pragma once

#include "session/session.h"

namespace satchel {

// The host as DOOR.ID names it.
inline constexpr char kHostSystemName[] = "PCBoard-compatible";

// Writes both into the work directory, TOREADER.EXT for the conferences of
// CONTROL.DAT. False when either cannot be written.
bool WriteReaderFiles(const Session& s);

}  // namespace satchel
