// The watching thread: it waits only while armed, raises the flag once per
// arming and leaves the descriptor to its owner.
#include "platform/input_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace satchel::platform {
namespace {

void Post(int fd) {
  const std::uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Clear(int fd) {
  std::uint64_t count;
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// Kept above the standard descriptors: where the host left one of them
// closed, a counter must not take its place and be read as the caller.
int NewCounter() {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace

InputWatcher::InputWatcher() = default;

InputWatcher::~InputWatcher() {
  Stop();
  if (signal_fd_ >= 0) close(signal_fd_);
  if (stop_fd_ >= 0) close(stop_fd_);
}

void InputWatcher::Watch(int fd, int hangup_fd) {
  if (fd == fd_ && hangup_fd == hangup_fd_) return;
  if (signal_fd_ < 0) signal_fd_ = NewCounter();
  if (stop_fd_ < 0) stop_fd_ = NewCounter();
  Stop();  // leaves the flag up and the signal showing it
  fd_ = fd;
  hangup_fd_ = hangup_fd;
}

void InputWatcher::Stop() {
  if (thread_.joinable()) {
    state_.store(kStopping);
    state_.notify_all();
    Post(stop_fd_);
    thread_.join();
    Clear(stop_fd_);
  }
  state_.store(kUp);
  failed_.store(false);
  fd_ = hangup_fd_ = -1;
  ShowUp();
}

int InputWatcher::Descriptor() const {
  return signal_fd_ >= 0 && !failed_.load(std::memory_order_acquire) ? signal_fd_ : fd_;
}

void InputWatcher::FoundNothing() {
  if (fd_ < 0) return;
  state_.wait(kRaising, std::memory_order_acquire);  // the thread is between two steps
  if (state_.load(std::memory_order_acquire) != kUp || failed_.load()) return;
  if (!thread_.joinable() && !Start()) return;
  // The thread is idle and has posted all it will, so the signal stays clear
  // until it is armed and sees input.
  Clear(signal_fd_);
  state_.store(kArmed, std::memory_order_release);
  state_.notify_one();
}

// The signal is readable exactly while the flag is up.
void InputWatcher::ShowUp() {
  if (signal_fd_ < 0) return;
  Clear(signal_fd_);
  Post(signal_fd_);
}

bool InputWatcher::Start() {
  if (signal_fd_ < 0 || stop_fd_ < 0) {
    failed_.store(true);
    return false;
  }
  // Signals stay with the door's own thread, whose waits they cut short.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    failed_.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return !failed_.load();
}

void InputWatcher::Run() {
  for (;;) {
    int state = state_.load(std::memory_order_acquire);
    if (state == kStopping) return;
    if (state != kArmed) {
      state_.wait(state);
      continue;
    }
    // A negative descriptor is skipped; a hang-up or an error shows on a
    // descriptor whatever events it asks for.
    pollfd fds[3] = {{stop_fd_, POLLIN, 0}, {fd_, POLLIN, 0}, {hangup_fd_, 0, 0}};
    const int n = poll(fds, 3, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_.store(true);  // the owner reads at every look, as without a watcher
    if (n < 0 || fds[1].revents != 0 || fds[2].revents != 0) {
      // The flag counts as up from here, before the post, so that a wait the
      // post ends always finds it up.
      int armed = kArmed;
      if (!state_.compare_exchange_strong(armed, kRaising)) return;  // stopping
      Post(signal_fd_);
      int raising = kRaising;
      state_.compare_exchange_strong(raising, kUp);
      state_.notify_all();
      if (n < 0) return;
    }
  }
}

}  // namespace satchel::platform
