// PCBOARD.SYS, the door information file: the caller's session read at
// start-up, and the two forms written back at exit.
#pragma once

#include <cstdint>
#include <optional>

#include <string>

#include "common/bytes.h"
#include "formats/caller_state.h"
#include "formats/door_config.h"

namespace satchel {

inline constexpr std::size_t kDoorInfoRecordSize = 130;
inline constexpr std::size_t kDoorInfoLogoffSize = 141;

// What the record says of the caller's terminal.
struct DoorInfoTerminal {
  bool local = false;     // the connect speed is "Local": no line
  bool graphics = false;  // colour asked for
  int ansi = 0;           // the ANSI byte: 1 = ANSI cursor control
};

// The 130-byte record of the file at path. Missing or shorter than 130
// bytes: throws StartupError naming the file.
Bytes ReadDoorInfoRecord(const std::string& path);
// Takes the record's fields into c (the record itself kept for the exit
// writes) and returns what it says of the terminal.
DoorInfoTerminal TakeDoorInfo(const Bytes& record, CallerState& c);

// The caller returns to the BBS: only bytes 79-80 change, to the credit
// minutes (also when they are 0). False when the file could not be written.
bool WriteDoorInfoReturn(const std::string& path, int credit_minutes);
// The caller is logged off: the file becomes the first 9 bytes of the
// record read at start-up and 132 spaces, 141 bytes whatever its length
// was. False on failure.
bool WriteDoorInfoLogoff(const std::string& path, const Bytes& record);

// The limit of RateLimitTable for a connect rate (compared as 16-bit), or
// nullopt for a rate without one (19200 and up, local).
std::optional<std::int16_t> RateLimitFor(const DoorConfig& config, long connect_rate);

}  // namespace satchel
