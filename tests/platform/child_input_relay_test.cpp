// A child on the caller's pseudo-terminal reads its stdin through a pipe the
// door feeds, so the child's own flush at its end cannot throw away what it
// last wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/child_input_relay.h"
#include "platform/child_process.h"
#include "platform/command_interpreter.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScratchDir;

// Both ends of a pseudo-terminal; the door's end raw, as the line is.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave >= 0 && ::tcgetattr(slave, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(slave, TCSANOW, &t);
    }
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  bool ok() const { return master >= 0 && slave >= 0; }
  void CloseMaster() {
    ::close(master);
    master = -1;
  }
  // What the caller's side reads until it ends with the text, or the time is up.
  std::string ReadUntil(const std::string& text, std::chrono::milliseconds time) const {
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until && !seen.ends_with(text)) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen;
  }
};

TEST(ChildInputRelay, ATerminalIsTheEndOfAPseudoTerminalOnly) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const int null = ::open("/dev/null", O_RDWR);
  EXPECT_TRUE(IsPseudoTerminal(pty.slave));
  EXPECT_FALSE(IsPseudoTerminal(p[0]));
  EXPECT_FALSE(IsPseudoTerminal(null));
  EXPECT_FALSE(IsPseudoTerminal(-1));
  ::close(p[0]);
  ::close(p[1]);
  ::close(null);
}

// Without the relay the child's flush loses its last bytes in about half
// the runs on a busy machine; with it, never.
TEST(ChildInputRelay, AChildThatFlushesItsTerminalAsItEndsStillDeliversItsLastBytes) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(::write(pty.master, "hello\r", 6), 6);
    const ChildStdio stdio{pty.slave, pty.slave, -1, true};
    ASSERT_EQ(SpawnProgram(SATCHEL_FLUSH_PROBE, {"flush-probe"}, stdio), 0);
    EXPECT_EQ(pty.ReadUntil("OO", std::chrono::milliseconds(500)), "got:helloOO");
  }
}

TEST(ChildInputRelay, AChildThatNeverReadsEndsTheWaitWhileTheCallerKeepsSending) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ::fcntl(pty.master, F_SETFL, O_NONBLOCK);
  std::atomic<bool> stop{false};
  std::thread caller([&] {
    const std::string block(4096, 'x');
    while (!stop) {
      if (::write(pty.master, block.data(), block.size()) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const ChildStdio stdio{pty.slave, pty.slave, -1, true};
  EXPECT_EQ(SpawnProgram("/bin/sh", {"sh", "-c", "sleep 0.3; exit 3"}, stdio), 3);
  stop = true;
  caller.join();
}

TEST(ChildInputRelay, TheCallerHangingUpEndsTheChildsInput) {
  ScratchDir dir;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_EQ(::write(pty.master, "abc", 3), 3);
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.CloseMaster();
  });
  const std::string out = dir / "out";
  const ChildStdio stdio{pty.slave, -1, -1, true};
  EXPECT_EQ(SpawnProgram("/bin/sh", {"sh", "-c", "cat > '" + out + "'"}, stdio), 0);
  caller.join();
  EXPECT_EQ(ReadWholeFile(out).value_or("<missing>"), "abc");
}

}  // namespace
}  // namespace satchel::platform
