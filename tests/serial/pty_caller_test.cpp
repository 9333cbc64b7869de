// The caller on a pty that every end-to-end test stands on.
#include "support/pty_caller.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel::test {
namespace {

namespace fs = std::filesystem;
using Ms = PtyCaller::Ms;

using satchel::testing::ReadFile;
using satchel::testing::ScratchDir;

// The eight-node tests make their callers on eight threads at once: each
// must get the terminal of its own master, never another caller's.
TEST(PtyCaller, CallersMadeOnManyThreadsAtOnceEachHoldTheirOwnTerminal) {
  constexpr int kThreads = 16, kEach = 300;
  std::atomic<int> wrong{0}, made{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        PtyCaller caller;
        if (!caller.ok()) continue;
        unsigned number = 0;
        ++made;
        if (ioctl(caller.master_fd(), TIOCGPTN, &number) != 0 ||
            caller.slave_path() != "/dev/pts/" + std::to_string(number))
          ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_GT(made.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(PtyCaller, EveryByteValuePassesUnchangedBothWays) {
  PtyCaller caller;
  ASSERT_TRUE(caller.ok());
  ASSERT_TRUE(caller.Start({"cat"}));
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  ASSERT_TRUE(caller.Send(all));
  EXPECT_TRUE(caller.Expect(all)) << caller.output().size() << " bytes came back";
  // Nothing was echoed or translated on the way: exactly one copy.
  EXPECT_EQ(caller.output(), all);
}

TEST(PtyCaller, ExpectMovesPastEachMatch) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"sh", "-c", "printf 'one two one'"}));
  EXPECT_TRUE(caller.Expect("one"));
  EXPECT_TRUE(caller.Expect("one"));
  EXPECT_FALSE(caller.Expect("one", Ms(300)));
  EXPECT_EQ(caller.TakeOutput(), "one two one");
  EXPECT_EQ(caller.output(), "");
  EXPECT_EQ(caller.WaitExit(), 0);
}

TEST(PtyCaller, EnvironmentWorkingDirectoryAndExitStatusReachTheProgram) {
  const ScratchDir scratch("satchel-pty");
  const fs::path dir = scratch.path();
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"sh", "-c", "echo \"<$SATCHEL_PTY_PROBE>\"; pwd; exit 3"},
                           {"SATCHEL_PTY_PROBE=bar"}, dir.string()));
  EXPECT_EQ(caller.WaitExit(), 3);
  EXPECT_NE(caller.output().find("<bar>"), std::string::npos) << caller.output();
  EXPECT_NE(caller.output().find(fs::canonical(dir).string()), std::string::npos) << caller.output();
}

TEST(PtyCaller, StdinStdoutAndStderrAreTheControllingTerminal) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"sh", "-c", "test -t 0 && test -t 1 && test -t 2 && echo tty >/dev/tty"}));
  EXPECT_TRUE(caller.Expect("tty"));
  EXPECT_EQ(caller.WaitExit(), 0);
}

TEST(PtyCaller, HangUpEndsAProgramThatReadsTheLine) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"cat"}));
  ASSERT_TRUE(caller.Send("x"));
  ASSERT_TRUE(caller.Expect("x"));
  caller.HangUp();
  EXPECT_TRUE(caller.hung_up());
  EXPECT_FALSE(caller.Send("y"));
  // cat dies of the hang-up signal or ends at the read error.
  EXPECT_NE(caller.WaitExit(), -1);
}

TEST(PtyCaller, AProgramThatDoesNotEndIsKilledAtTheDeadline) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"sleep", "100"}));
  pid_t pid = caller.pid();
  EXPECT_EQ(caller.WaitExit(Ms(200)), -1);
  // Reaped, not left behind.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(PtyCaller, AMissingProgramDoesNotStart) {
  PtyCaller caller;
  EXPECT_FALSE(caller.Start({"satchel-no-such-program"}));
  EXPECT_EQ(caller.RunOnCallerSide({"satchel-no-such-program"}, ""), -1);
}

TEST(PtyCaller, SlowTypingArrivesByteByByte) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"cat"}));
  ASSERT_TRUE(caller.SendSlowly("abc\r", Ms(2)));
  EXPECT_TRUE(caller.Expect("abc\r"));
}

// The program under test sends with ZMODEM; the caller's side receives.
TEST(PtyCaller, ZmodemFromTheProgramToTheCallerSide) {
  const ScratchDir from_dir("satchel-pty"), to_dir("satchel-pty");
  const fs::path from = from_dir.path(), to = to_dir.path();
  std::string data;
  for (int i = 0; i < 70000; ++i) data.push_back(static_cast<char>((i * 7919) & 0xFF));
  std::ofstream(from / "PACKET.QWK", std::ios::binary) << data;

  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"sz", "-q", "PACKET.QWK"}, {}, from.string()));
  EXPECT_EQ(caller.RunOnCallerSide({"rz", "-q", "-y"}, to.string()), 0);
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_EQ(ReadFile(to / "PACKET.QWK"), data);
}

// And the other way, as a reply packet is uploaded.
TEST(PtyCaller, ZmodemFromTheCallerSideToTheProgram) {
  const ScratchDir from_dir("satchel-pty"), to_dir("satchel-pty");
  const fs::path from = from_dir.path(), to = to_dir.path();
  std::string data(5000, '\x18');  // ZMODEM's escape byte, all of it escaped
  std::ofstream(from / "REPLY.REP", std::ios::binary) << data;

  PtyCaller caller;
  ASSERT_TRUE(caller.Start({"rz", "-q", "-y"}, {}, to.string()));
  EXPECT_EQ(caller.RunOnCallerSide({"sz", "-q", (from / "REPLY.REP").string()}, ""), 0);
  // rz may throw away sz's closing "OO" and then waits out three 10-second
  // tries before it ends on its own.
  EXPECT_EQ(caller.WaitExit(Ms(60000)), 0);
  EXPECT_EQ(ReadFile(to / "REPLY.REP"), data);
}

}  // namespace
}  // namespace satchel::test
