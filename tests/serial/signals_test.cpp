// Hang-up and termination signals end the session as a carrier loss, never
// by killing the door; a broken pipe is only a failed write. Each case runs
// in a child process, since the handlers stay for the whole process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "serial/descriptor_link.h"
#include "serial/fd_link.h"
#include "serial/link.h"
#include "support/pty_caller.h"
#include "serial/open_link.h"
#include "serial/signals.h"

namespace satchel::serial {
namespace {

// Returns 0 when all holds, else the number of the first check that failed.
int SignalActsAsCarrierLoss(int sig) {
  InstallSignalHandlers();
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  if (current.sa_flags & SA_RESTART) return 1;  // a blocking wait would not wake

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 2;
  test::PtyCaller caller;
  FdLink socket_line(sv[0]);
  std::unique_ptr<Link> device = OpenLink(caller.slave_path());
  if (!socket_line.Activate() || !device->Activate()) return 3;
  if (!socket_line.CarrierDetect() || !device->CarrierDetect() || HangupSignalled()) return 4;

  kill(getpid(), sig);  // the process lives on past this line

  if (!HangupSignalled()) return 5;
  if (socket_line.CarrierDetect() || device->CarrierDetect()) return 6;
  // The caller is still there, but the door is on its way out.
  socket_line.WriteBlock(std::string(1 << 20, 'x'));
  device->WriteBlock(std::string(1 << 20, 'x'));
  device->Flush();
  return 0;
}

TEST(Signals, TerminationIsACarrierLossAndTheProcessLives) {
  EXPECT_EXIT(_exit(SignalActsAsCarrierLoss(SIGTERM)), ::testing::ExitedWithCode(0), "");
}

TEST(Signals, HangUpIsACarrierLossAndTheProcessLives) {
  EXPECT_EXIT(_exit(SignalActsAsCarrierLoss(SIGHUP)), ::testing::ExitedWithCode(0), "");
}

int BrokenPipeIsAWriteFailure() {
  InstallSignalHandlers();
  int to_door[2], from_door[2];
  if (pipe(to_door) != 0 || pipe(from_door) != 0) return 1;
  DescriptorLink link(to_door[0], from_door[1]);
  if (!link.Activate()) return 2;
  close(from_door[0]);  // the caller's side stops reading
  link.WriteBlock("into a broken pipe");
  if (link.CarrierDetect()) return 3;
  return HangupSignalled() ? 4 : 0;  // not taken for a signal
}

TEST(Signals, ABrokenPipeDoesNotKillTheDoor) {
  EXPECT_EXIT(_exit(BrokenPipeIsAWriteFailure()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace satchel::serial
