// Feeding a child's stdin from the caller's pseudo-terminal until it ends.
#include "platform/child_input_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace satchel::platform {

namespace {

// Without a process descriptor (older kernels) the child's end is looked
// for this often.
constexpr int kExitPollMs = 10;
// How often a wait that may be told to end the child asks.
constexpr int kEndCheckMs = 100;
constexpr int kGraceMs = 2000;
constexpr std::size_t kChunk = 16384;

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// A write to a pipe whose reader has gone fails with EPIPE instead of
// ending the door, whatever SIGPIPE's disposition.
ssize_t WriteWithoutSignal(int fd, const char* data, std::size_t size) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE) {
    const timespec none{};
    sigtimedwait(&pipe_signal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return n;
}

}  // namespace

bool IsPseudoTerminal(int fd) {
  char name[64];
  if (fd < 0 || ::ttyname_r(fd, name, sizeof name) != 0) return false;
  return std::strncmp(name, "/dev/pts/", 9) == 0;
}

int WaitFeedingInput(pid_t pid, int from, int feed, const std::function<bool()>& end_now) {
  const int exited = OpenProcessDescriptor(pid);
  if (feed >= 0) ::fcntl(feed, F_SETFL, ::fcntl(feed, F_GETFL) | O_NONBLOCK);
  char chunk[kChunk];
  std::size_t pending = 0, sent = 0;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    // Reads from the line wait while the pipe is full, so a child that does
    // not read its input never makes the door block.
    pollfd fds[2] = {{exited, POLLIN, 0}, {-1, 0, 0}};
    if (pending > sent && feed >= 0) fds[1] = {feed, POLLOUT, 0};
    else if (from >= 0 && feed >= 0) fds[1] = {from, POLLIN, 0};
    const int timeout = exited < 0 ? kExitPollMs : (end_now ? kEndCheckMs : -1);
    const int ready = ::poll(fds, 2, timeout);
    if (end_now && end_now()) {
      status = EndChildGroup(pid);
      break;
    }
    if (ready <= 0) continue;
    if (fds[1].fd == from && fds[1].revents != 0) {
      const ssize_t n = ::read(from, chunk, sizeof chunk);
      if (n > 0) {
        pending = static_cast<std::size_t>(n);
        sent = 0;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The caller hung up: the child sees the end of its input.
        from = -1;
        ::close(feed);
        feed = -1;
      }
    } else if (fds[1].fd == feed && fds[1].revents != 0) {
      const ssize_t n = WriteWithoutSignal(feed, chunk + sent, pending - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (errno != EINTR && errno != EAGAIN) {
        // The child closed its input: what the caller sends stays unread.
        ::close(feed);
        feed = -1;
      }
    }
  }
  if (feed >= 0) ::close(feed);
  if (exited >= 0) ::close(exited);
  return status;
}

int EndChildGroup(pid_t pid) {
  ::kill(-pid, SIGTERM);
  for (int waited = 0; waited < kGraceMs; waited += kExitPollMs) {
    // Seen without being reaped: the ended leader keeps the group's number
    // from being reused until the SIGKILL below has reached the rest.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      break;
    ::poll(nullptr, 0, kExitPollMs);
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace satchel::platform
