// Messages for the sysop, which never go to the caller's line: the local
// screen, stderr when it is not the caller's, and the door's error log.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace satchel {

inline constexpr char kNotAvailableText[] = "Satchel is not available right now; returning you to the BBS.";

// One line in the door's error log, SATCHEL.ERR in HomeDirectory.
void LogForSysop(Session& s, std::string_view message);

// A stop before or outside the session: the message on the local screen
// (then the console is closed), on stderr unless that is the caller's line,
// and in the error log; a remote caller whose line works reads one line,
// kNotAvailableText. Returns status, the door's exit status.
int ReportStartupError(Session& s, std::string_view message, int status);

}  // namespace satchel
