// The start-up's port set-up: the line is prepared, or the caller is told
// why the door cannot go on and goes back to the BBS.
#include "session/port_setup.h"

#include "serial/fossil.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr const char* kDriverErrorLines[] = {
    "Error Initializing fossil!  Check 'sr.bat' for Fossil Initialization commands!",
    "The commands are found in the fossil documentation!",
    "Even if you are running a 'LOCAL' node with COM Port '0' specified you",
    "MUST run the fossil driver prior to the bbs loading.",
};
constexpr int kNoDriverStatus = 2;

}  // namespace

void SetUpPort(Session& s) {
  if (PreparePort(s.link, s.caller.PortRate)) return;
  s.console.Beep();
  for (const char* line : kDriverErrorLines) PrintLine(s, line);
  s.run.ExitStatus = kNoDriverStatus;
  // Carrying on would find no carrier and log the caller off the BBS for
  // a setting of the sysop's: stop before any host file is written, so
  // that the host takes the caller back.
  const std::string& why = s.run.LineFailure;
  throw StartupError{why.empty() ? "the caller's line (SATCHEL_LINK) cannot be used" : why, kNoDriverStatus};
}

}  // namespace satchel
