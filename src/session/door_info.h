// PCBOARD.SYS, the door information file: the caller's session read at
// start-up, and the two forms written back at exit.
#pragma once

#include <cstdint>
#include <optional>

#include "common/bytes.h"
#include "session/door_config.h"
#include "session/session.h"

namespace satchel {

inline constexpr std::size_t kDoorInfoRecordSize = 130;
inline constexpr std::size_t kDoorInfoLogoffSize = 141;
// The message limit of a local session, which start-up sets after
// ReadDoorInfo (no rate applies to it).
inline constexpr std::int16_t kLocalMaxMessages = 10000;

// Reads NodeDirectory + "\pcboard.sys" into s.caller, sets graphics through
// ToggleGraphics, MaxMessages from the rate table, DoorStartTime, and sets
// up the port when not local. Missing or shorter than 130 bytes: throws
// StartupError naming the file.
void ReadDoorInfo(Session& s);
// The 130-byte record alone, nothing taken from it and no port touched;
// throws StartupError as ReadDoorInfo does.
Bytes ReadDoorInfoRecord(const Session& s);

// The caller returns to the BBS: only bytes 79-80 change, to the credit
// minutes (also when they are 0). False when the file could not be written.
bool WriteDoorInfoReturn(Session& s, int credit_minutes);
// The caller is logged off: the file becomes the first 9 bytes of the saved
// record and 132 spaces, 141 bytes whatever its length was. False on failure.
bool WriteDoorInfoLogoff(Session& s);

// The limit of RateLimitTable for a connect rate (compared as 16-bit), or
// nullopt for a rate without one (19200 and up, local).
std::optional<std::int16_t> RateLimitFor(const DoorConfig& config, long connect_rate);

}  // namespace satchel
