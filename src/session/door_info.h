// The door information file as the session takes it at start-up and
// writes it at exit.
#pragma once

#include <cstdint>
#include <string>

#include "session/session.h"

namespace satchel {

// The message limit of a local session, which start-up sets after
// ReadDoorInfo (no rate applies to it).
inline constexpr std::int16_t kLocalMaxMessages = 10000;

// NodeDirectory + "\pcboard.sys".
std::string DoorInfoPath(const Session& s);
// Reads the file into s.caller, sets graphics through ToggleGraphics,
// MaxMessages from the rate table, DoorStartTime, and sets up the port when
// not local. Throws StartupError as ReadDoorInfoRecord does.
void ReadDoorInfo(Session& s);

}  // namespace satchel
