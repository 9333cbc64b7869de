// The writer's lock between processes: a held lock makes LockMessageBase
// give up after six tries, and four appending processes never collide.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "host/mbf.h"
#include "host/message_base.h"
#include "host_fixture.h"
#include "mkbbs/sim_message_base.h"
#include "one_block_message.h"
#include "support/message_writes.h"

namespace satchel {
namespace {

using testing::OneBlock;
using testing::ScratchDir;

// Forks real processes that contend for one base, while each process's fake clock makes the waits
// between tries cost no time. In the first test a child holds the lock until a pipe tells it to
// end; in the second, children append in a loop and the parent checks the finished base. The
// descriptor count includes the directory entries and the handle used for counting, so it means
// something only when compared with another count.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::string EmptyBase(const ScratchDir& dir) {
  hostsim::WriteMessageBase(dir / "MSGS", hostsim::SimBase{});
  return dir / "MSGS";
}

TEST(MessageBaseLock, HeldElsewhereFailsAfterSixTriesWithNothingOpen) {
  ScratchDir dir;
  std::string path = EmptyBase(dir);
  // The ready pipe tells the parent that the child has tried the lock, and the release pipe keeps
  // the child alive holding it. Without them the parent could try before the lock is taken.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    platform::FakeClock clock;
    auto base = LockMessageBaseAt(clock, path);
    char c = base ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // Leaving by return would carry the child on into the test runner as a second copy of it.
    _exit(0);  // the lock goes with the process
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  platform::FakeClock clock;
  int before = OpenDescriptors();
  EXPECT_FALSE(LockMessageBaseAt(clock, path));
  EXPECT_EQ(clock.waited_ms(), 6000);  // six one-second waits
  EXPECT_EQ(OpenDescriptors(), before);

  (void)!write(release[1], "x", 1);
  int status = 0;
  // Once the child has been reaped its lock is gone, so the next try can't race with its exit.
  waitpid(holder, &status, 0);
  auto base = LockMessageBaseAt(clock, path);
  EXPECT_TRUE(base);
  EXPECT_EQ(clock.waited_ms(), 6000);  // got it at the first try
}

TEST(MessageBaseLock, FourProcessesAppendWithoutGapsOrDuplicates) {
  ScratchDir dir;
  std::string path = EmptyBase(dir);
  constexpr int kWriters = 4, kEach = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::FakeClock clock;  // each refusal costs no real time
      for (int i = 0; i < kEach; ++i) {
        // Empty at the start of each round, so the previous message's base is gone before the next
        // lock is asked for. A null result only means that six tries were refused, and the loop
        // asks again.
        std::unique_ptr<LockedMessageBase> base;
        while (!(base = LockMessageBaseAt(clock, path))) sched_yield();
        // A failed check in a child would not reach the parent's results, so exit code 2 reports a
        // failed append and 3 a failed Finish.
        if (!AppendMessage(*base, OneBlock("W" + std::to_string(w) + "-" + std::to_string(i)))) _exit(2);
        if (!base->Finish()) _exit(3);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  auto back = hostsim::ReadMessageBaseBack(path);
  EXPECT_EQ(back.High, kWriters * kEach);
  EXPECT_EQ(back.Low, 1);
  EXPECT_EQ(back.Active, kWriters * kEach);
  EXPECT_EQ(back.IndexRecords, kWriters * kEach);
  ASSERT_EQ(back.Messages.size(), static_cast<std::size_t>(kWriters * kEach));
  std::set<std::string> subjects;
  for (std::size_t i = 0; i < back.Messages.size(); ++i) {
    const auto& m = back.Messages[i];
    EXPECT_EQ(m.IndexRecord, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(m.Number, static_cast<std::int32_t>(i + 1));  // the header it points at is its own
    // Block 1 is the base's own header and each message takes two blocks, so the first starts at
    // block 2 and the 800th at 1600.
    EXPECT_EQ(m.Block, static_cast<std::int32_t>(2 + 2 * i));
    EXPECT_EQ(m.Text, m.Subject);
    subjects.insert(m.Subject);
  }
  // A message overwritten or written twice would leave fewer than 800 different subjects.
  EXPECT_EQ(subjects.size(), static_cast<std::size_t>(kWriters * kEach));
  // 1 + 1600 blocks of 128 bytes make 204928, so no append left a stray or partial block.
  EXPECT_EQ(dir.Read("MSGS").size(), (1u + 2u * kWriters * kEach) * 128);
}

}  // namespace
}  // namespace satchel
