// Where a message for the sysop goes besides the local screen: the door's
// error log in its own directory, and stderr when that is not the caller's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace satchel::platform {

inline constexpr char kErrorLogName[] = "SATCHEL.ERR";

// One line, "yyyy-mm-dd hh:mm:ss " + message + CR LF, appended to
// SATCHEL.ERR in dir (a DOS or native path) in a single write, so that
// nodes sharing the door's directory never interleave their lines. Control
// characters in the message become blanks. False when it cannot be written.
bool AppendErrorLog(Clock& clock, std::string_view dir, std::string_view message);

// The line as AppendErrorLog writes it, without its CR LF.
std::string ErrorLogLine(Clock& clock, std::string_view message);

// "satchel: " + message + LF on stderr, unless stderr is one of the
// caller's descriptors (the same device and inode): a host path or a bare
// LF must never reach the caller's screen.
void TellStderr(std::string_view message, std::span<const int> caller_fds);

}  // namespace satchel::platform
