// Termios helpers shared by the line kinds that may sit on a terminal.
#pragma once

#include <termios.h>

#include <optional>

namespace satchel::serial {

// The B* code of a rate the door may ask for (300 to 115200); none for any
// other rate, whose set-up is skipped as the driver would skip it.
std::optional<speed_t> RateCode(long bps);

// A raw 8N1 line: bytes pass unchanged both ways, no echo, no signals from
// the caller's keys, reads return as soon as one byte waits.
void MakeRaw(termios& t);

}  // namespace satchel::serial
