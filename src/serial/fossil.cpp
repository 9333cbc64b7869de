// Port set-up and the carrier test over the caller's line, in the order the
// FOSSIL driver was once programmed.
#include "serial/fossil.h"

#include <array>

#include "serial/link.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// The rates the driver's rate call has a code for; others skip the call.
constexpr std::array<long, 8> kDriverRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr int kCarrierReadings = 5;

constexpr const char* kDriverErrorLines[] = {
    "Error Initializing fossil!  Check 'sr.bat' for Fossil Initialization commands!",
    "The commands are found in the fossil documentation!",
    "Even if you are running a 'LOCAL' node with COM Port '0' specified you",
    "MUST run the fossil driver prior to the bbs loading.",
};
constexpr int kNoDriverStatus = 2;

bool DriverRate(long bps) {
  for (long rate : kDriverRates) {
    if (rate == bps) return true;
  }
  return false;
}

}  // namespace

void SetUpPort(Session& s) {
  if (!s.link.Activate()) {
    s.console.Beep();
    for (const char* line : kDriverErrorLines) PrintLine(s, line);
    s.run.ExitStatus = kNoDriverStatus;
    // Carrying on would find no carrier and log the caller off the BBS for
    // a setting of the sysop's: stop before any host file is written, so
    // that the host takes the caller back.
    const std::string& why = s.run.LineFailure;
    throw StartupError{why.empty() ? "the caller's line (SATCHEL_LINK) cannot be used" : why, kNoDriverStatus};
  }
  s.link.PurgeOutput();
  // F4h then F2h: both leave RTS/CTS handshaking on.
  s.link.SetFlowControl(true);
  s.link.SetFlowControl(true);
  if (DriverRate(s.caller.PortRate)) s.link.SetRate(s.caller.PortRate);
  s.link.SetDtr(true);
}

bool CarrierPresent(Session& s) {
  // SIGHUP/SIGTERM end a local session too, where there is no line to lose.
  if (s.caller.LocalMode) return !serial::HangupSignalled();
  for (int i = 0; i < kCarrierReadings; ++i) {
    if (s.link.CarrierDetect()) return true;
  }
  return false;
}

}  // namespace satchel
