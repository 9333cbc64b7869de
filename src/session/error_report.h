// Messages for the sysop, which never go to the caller's line: the local
// screen, stderr when it is not the caller's, and the door's error log.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "session/session.h"

namespace satchel {

inline constexpr char kNotAvailableText[] = "Satchel is not available right now; returning you to the BBS.";

// One line in the door's error log, SATCHEL.ERR in HomeDirectory.
void LogForSysop(Session& s, std::string_view message);

// What failed while a caller is on, for the sysop: the operation ("running",
// "writing", "CD", ...), the file, directory or command word it was about,
// and the cause (CauseOf an errno value, or the door's own words).
struct Failure {
  std::string operation, subject, cause;
};
// strerror of an errno value.
std::string CauseOf(int error);
// "operation subject: cause".
std::string FailureText(const Failure& failure);
// The path of a failed file operation as the door named it, with the Linux
// path it was mapped to beside it: "C:\BBS\X (/srv/bbs/BBS/X)".
std::string FailurePath(const platform::FileFailure& failure);

// A failure while a caller is on: one dated line in the error log and the
// same text on the local screen, on a line of its own and in red; the
// caller's screen is left as it is. A flow calls it where it knows what
// failed, once for each failure.
void ReportFailure(Session& s, const Failure& failure);
// The line ReportFailure shows on the local screen, without logging it.
void ShowFailure(Session& s, std::string_view text);

// A stop before or outside the session: the message on the local screen
// (then the console is closed), on stderr unless that is the caller's line,
// and in the error log; a remote caller whose line works reads one line,
// kNotAvailableText. Returns status, the door's exit status.
int ReportStartupError(Session& s, std::string_view message, int status);

}  // namespace satchel
