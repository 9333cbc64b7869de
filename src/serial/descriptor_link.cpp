// A caller's line on open descriptors: a small input buffer behind Peek and
// Receive, carrier from hang-ups and end of file, writes that never hang.
#include "serial/descriptor_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "serial/terminal_settings.h"
#include "serial/signals.h"

namespace satchel::serial {
namespace {

constexpr std::size_t kInputCapacity = 512;
constexpr std::size_t kPurgeLimit = 64 * 1024;  // a flooding peer cannot keep a purge going
constexpr int kWaitSliceMs = 100;

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool UsableFor(int fd, bool reading) {
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  int mode = flags & O_ACCMODE;
  return reading ? mode != O_WRONLY : mode != O_RDONLY;
}

// The descriptors are handed to transfer programs that expect blocking
// I/O, so they are switched to non-blocking only for one operation.
class NonBlockingScope {
 public:
  explicit NonBlockingScope(int fd) : fd_(fd) {
    if (fd_ < 0) return;
    flags_ = fcntl(fd_, F_GETFL);
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) changed_ = fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) == 0;
  }
  ~NonBlockingScope() {
    if (changed_) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlockingScope(const NonBlockingScope&) = delete;
  NonBlockingScope& operator=(const NonBlockingScope&) = delete;

 private:
  int fd_;
  int flags_ = -1;
  bool changed_ = false;
};

}  // namespace

DescriptorLink::DescriptorLink(int in, int out, bool owns)
    : in_(in), out_(out), owns_(owns), in_socket_(IsSocket(in)), out_socket_(IsSocket(out)) {
  if (in_ >= 0 && isatty(in_)) terminal_ = in_;
  else if (out_ >= 0 && isatty(out_)) terminal_ = out_;
  int bits = 0;
  modem_control_ = terminal_ >= 0 && ioctl(terminal_, TIOCMGET, &bits) == 0;
}

DescriptorLink::~DescriptorLink() {
  RestoreTerminal();
  if (owns_) {
    if (in_ >= 0) close(in_);
    if (out_ >= 0 && out_ != in_) close(out_);
  }
}

bool DescriptorLink::Activate() {
  if (!UsableFor(in_, true) || !UsableFor(out_, false)) {
    lost_ = true;  // no caller to be found there, now or later
    return false;
  }
  if (terminal_ >= 0 && !saved_valid_) {
    termios t{};
    if (tcgetattr(terminal_, &t) == 0) {
      saved_ = t;
      saved_valid_ = true;
      MakeRaw(t);
      tcsetattr(terminal_, TCSANOW, &t);
    }
  }
  activated_ = true;
  return true;
}

void DescriptorLink::RestoreTerminal() {
  if (!saved_valid_) return;
  tcsetattr(terminal_, TCSANOW, &saved_);
  saved_valid_ = false;
}

// Every send ends with a drain, so what a pty or socket still holds is text
// the caller simply has not read yet: throwing it away would lose the end of
// a menu or the goodbye. Only a serial port purges its transmit queue.
void DescriptorLink::PurgeOutput() {}

void DescriptorLink::PurgeInput() {
  input_.clear();
  if (in_ >= 0 && isatty(in_)) {
    tcflush(in_, TCIFLUSH);
  } else {
    DrainPending();
  }
}

void DescriptorLink::DrainPending() {
  std::size_t dropped = 0;
  while (activated_ && !lost_ && dropped < kPurgeLimit && ReadOnce()) {
    dropped += input_.size();
    input_.clear();
  }
}

void DescriptorLink::SetFlowControl(bool rts_cts) {
  termios t{};
  if (terminal_ < 0 || tcgetattr(terminal_, &t) != 0) return;
  if (rts_cts) t.c_cflag |= CRTSCTS;
  else t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  tcsetattr(terminal_, TCSANOW, &t);
}

void DescriptorLink::SetRate(long bps) {
  auto code = RateCode(bps);
  termios t{};
  if (!code || terminal_ < 0 || tcgetattr(terminal_, &t) != 0) return;
  cfsetispeed(&t, *code);
  cfsetospeed(&t, *code);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  t.c_cflag |= CS8;
  tcsetattr(terminal_, TCSANOW, &t);
}

void DescriptorLink::SetDtr(bool raised) {
  if (modem_control_) {
    int bit = TIOCM_DTR;
    ioctl(terminal_, raised ? TIOCMBIS : TIOCMBIC, &bit);
    return;
  }
  if (!raised) Disconnect();
}

// Without modem control, lowering DTR is the only way to hang up: a socket
// is shut down (the peer reads end of file even if others hold it), any
// other line is closed. The number is kept on /dev/null so that no later
// open takes it and gets the caller's output.
void DescriptorLink::Disconnect() {
  if (lost_) return;
  RestoreTerminal();
  auto hang_up = [](int fd) {
    if (IsSocket(fd)) {
      shutdown(fd, SHUT_RDWR);
      return;
    }
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, fd);
      close(null);
    }
  };
  if (in_ >= 0) hang_up(in_);
  if (out_ >= 0 && out_ != in_) hang_up(out_);
  input_.clear();
  MarkLost();
}

bool DescriptorLink::CarrierDetect() { return !lost_ && !HangupSignalled(); }

bool DescriptorLink::ReadOnce() {
  if (!activated_ || lost_ || input_.size() >= kInputCapacity) return false;
  // The output is looked at too: a line whose other direction hung up is gone.
  pollfd fds[2] = {{in_, POLLIN, 0}, {out_, 0, 0}};
  const nfds_t count = out_ == in_ ? 1 : 2;
  if (poll(fds, count, 0) <= 0) return false;
  bool got = false;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buf[256];
    std::size_t room = std::min(sizeof buf, kInputCapacity - input_.size());
    ssize_t n;
    if (in_socket_) {
      n = recv(in_, buf, room, MSG_DONTWAIT);
    } else {
      NonBlockingScope nb(in_);
      n = read(in_, buf, room);
    }
    if (n > 0) {
      input_.insert(input_.end(), buf, buf + n);
      got = true;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      MarkLost();  // end of file, or the line failed
    }
  }
  // What the caller sent last is still read before the line counts as gone.
  if (!got && count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) MarkLost();
  return got;
}

void DescriptorLink::FillInput() {
  while (ReadOnce()) {
  }
}

void DescriptorLink::MarkLost() { lost_ = true; }

int DescriptorLink::Peek() {
  if (input_.empty()) FillInput();
  return input_.empty() ? -1 : static_cast<unsigned char>(input_.front());
}

int DescriptorLink::Receive() {
  if (input_.empty()) FillInput();
  if (input_.empty()) return -1;
  int c = static_cast<unsigned char>(input_.front());
  input_.pop_front();
  return c;
}

void DescriptorLink::WriteBlock(std::string_view bytes) {
  if (bytes.empty() || lost_ || HangupSignalled()) return;
  using SteadyClock = std::chrono::steady_clock;
  NonBlockingScope nb(out_socket_ ? -1 : out_);
  std::size_t off = 0;
  bool stalled = false;
  SteadyClock::time_point stalled_since;
  while (off < bytes.size()) {
    const char* p = bytes.data() + off;
    std::size_t len = bytes.size() - off;
    ssize_t n = out_socket_ ? send(out_, p, len, MSG_NOSIGNAL | MSG_DONTWAIT) : write(out_, p, len);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
      stalled = false;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (HangupSignalled()) return;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      MarkLost();  // EPIPE, ECONNRESET, EIO: the caller is gone
      return;
    }
    auto now = SteadyClock::now();
    if (!stalled) {
      stalled = true;
      stalled_since = now;
    } else if (now - stalled_since >= std::chrono::milliseconds(write_stall_ms_)) {
      MarkLost();
      return;
    }
    pollfd w{out_, POLLOUT, 0};
    if (poll(&w, 1, kWaitSliceMs) > 0 && (w.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      MarkLost();
      return;
    }
    if (HangupSignalled()) return;
  }
}

void DescriptorLink::Flush() {
  if (lost_ || HangupSignalled()) return;
  if (out_ >= 0 && isatty(out_)) tcdrain(out_);
}

void DescriptorLink::Deinitialise() {
  RestoreTerminal();
  activated_ = false;
  input_.clear();
}

int DescriptorLink::PollDescriptor() const { return activated_ && !lost_ ? in_ : -1; }

}  // namespace satchel::serial
