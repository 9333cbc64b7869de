// The door's signals: a hang-up or a termination request is recorded and
// acts as a carrier loss, so the session still ends through the logoff.
#include "serial/signals.h"

#include <signal.h>

#include "serial/link.h"

namespace satchel::serial {
namespace {

volatile sig_atomic_t hangup_signalled = 0;

extern "C" void RecordHangup(int) { hangup_signalled = 1; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A full disk or a file-size limit must fail the write (EFBIG), which the
  // door reports, instead of killing it before the logoff.
  sigaction(SIGXFSZ, &ignore, nullptr);

  // No SA_RESTART: a blocking wait wakes up and sees the flag.
  struct sigaction record {};
  record.sa_handler = RecordHangup;
  sigemptyset(&record.sa_mask);
  record.sa_flags = 0;
  sigaction(SIGHUP, &record, nullptr);
  sigaction(SIGTERM, &record, nullptr);
}

bool HangupSignalled() { return hangup_signalled != 0; }

}  // namespace satchel::serial
