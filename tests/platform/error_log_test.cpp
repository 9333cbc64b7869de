// The door's error log and the sysop's stderr, which must never be the
// caller's line.
#include "platform/error_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScratchDir;

TEST(ErrorLog, EachMessageIsOneDatedLineAppended) {
  ScratchDir dir;
  FakeClock clock({9, 5, 7}, {2026, 3, 4});
  ASSERT_TRUE(AppendErrorLog(clock, dir.path(), "C:\\BBS\\NODE1\\USERS.SYS: too short"));
  clock.Advance(61000);
  // A message cannot break the log's lines: control bytes become blanks.
  ASSERT_TRUE(AppendErrorLog(clock, dir.path(), "a path with\r\na line end\x1B[2J"));
  EXPECT_EQ(dir.Read("SATCHEL.ERR"),
            "2026-03-04 09:05:07 C:\\BBS\\NODE1\\USERS.SYS: too short\r\n"
            "2026-03-04 09:06:08 a path with  a line end [2J\r\n");
}

TEST(ErrorLog, AnExistingLogIsFoundCaseBlindAndAMissingDirectoryFails) {
  ScratchDir dir;
  dir.Write("satchel.err", "older\r\n");
  FakeClock clock;
  ASSERT_TRUE(AppendErrorLog(clock, dir.path(), "newer"));
  EXPECT_EQ(dir.Read("satchel.err"), "older\r\n" + ErrorLogLine(clock, "newer") + "\r\n");
  EXPECT_FALSE(AppendErrorLog(clock, dir / "missing", "lost"));
}

// stderr on the write end of a pipe for the test's length.
class StderrCapture {
 public:
  StderrCapture() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = dup(STDERR_FILENO);
    dup2(fds_[1], STDERR_FILENO);
  }
  ~StderrCapture() {
    if (saved_ >= 0) dup2(saved_, STDERR_FILENO);
    for (int fd : {saved_, fds_[0], fds_[1]})
      if (fd >= 0) close(fd);
  }
  int write_end() const { return fds_[1]; }
  std::string Read() const {
    char buf[512];
    ssize_t n = read(fds_[0], buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(TellStderr, NeverWritesToTheCallersLine) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  StderrCapture err;
  // The caller's line given as the pipe itself, or as another descriptor
  // of the same pipe: both are the caller's.
  const int other = dup(err.write_end());
  for (int caller : {err.write_end(), other}) {
    const int fds[] = {-1, caller};
    TellStderr("C:\\BBS\\NODE1\\USERS.SYS: too short", fds);
    EXPECT_EQ(err.Read(), "");
  }
  close(other);
  const int fds[] = {sv[0], -1};
  TellStderr("C:\\BBS\\NODE1\\USERS.SYS: too short", fds);
  EXPECT_EQ(err.Read(), "satchel: C:\\BBS\\NODE1\\USERS.SYS: too short\n");
  close(sv[0]);
  close(sv[1]);
}

}  // namespace
}  // namespace satchel::platform
