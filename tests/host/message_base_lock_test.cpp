// The writer's lock between processes: a held lock makes LockMessageBase
// give up after six seconds, a lock freed meanwhile is taken within a few
// milliseconds, and four appending processes never collide.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <span>
#include <vector>

#include "host/mbf.h"
#include "host/message_base.h"
#include "host/message_base_lock.h"
#include "host_fixture.h"
#include "mkbbs/sim_message_base.h"
#include "one_block_message.h"
#include "support/lock_holder.h"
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

TEST(MessageBaseLock, HeldElsewhereFailsAfterSixSecondsWithNothingOpen) {
  ScratchDir dir;
  std::string path = EmptyBase(dir);
  testing::LockHolder holder([&]() -> std::shared_ptr<void> {
    platform::FakeClock clock;
    return LockMessageBaseAt(clock, path);
  });
  ASSERT_TRUE(holder.held());

  platform::FakeClock clock;
  int before = OpenDescriptors();
  EXPECT_FALSE(LockMessageBaseAt(clock, path));
  EXPECT_EQ(clock.waited_ms(), 6000);  // the whole budget, not a moment more
  EXPECT_EQ(OpenDescriptors(), before);

  holder.Release();
  auto base = LockMessageBaseAt(clock, path);
  EXPECT_TRUE(base);
  EXPECT_EQ(clock.waited_ms(), 6000);  // got it at the first try
}

// A fake clock that frees the lock, held by another process, at its nth
// wait, and keeps every pause asked of it.
class ReleasingClock final : public platform::Clock {
 public:
  ReleasingClock(int release_at, std::function<void()> release)
      : release_at_(release_at), release_(std::move(release)) {}
  platform::TimeOfDay Now() override { return inner_.Now(); }
  platform::CalendarDate Today() override { return inner_.Today(); }
  long long Milliseconds() override { return inner_.Milliseconds(); }
  void WaitSeconds(int seconds) override {
    pauses.push_back(seconds * 1000);
    inner_.WaitSeconds(seconds);
  }
  bool WaitForInput(std::span<const int> fds, int max_ms) override {
    pauses.push_back(max_ms);
    // The holder is gone, and its lock with it.
    if (static_cast<int>(pauses.size()) == release_at_) release_();
    return inner_.WaitForInput(fds, max_ms);
  }
  std::vector<int> pauses;

 private:
  platform::FakeClock inner_;
  int release_at_;
  std::function<void()> release_;
};

TEST(MessageBaseLock, ALockFreedWhileWaitingIsTakenAtTheNextShortTry) {
  ScratchDir dir;
  std::string path = EmptyBase(dir);
  for (const int release_at : {1, 5, 40}) {
    SCOPED_TRACE(release_at);
    testing::LockHolder holder([&]() -> std::shared_ptr<void> {
      platform::FakeClock clock;
      return LockMessageBaseAt(clock, path);
    });
    ASSERT_TRUE(holder.held());

    ReleasingClock clock(release_at, [&] { holder.Release(); });
    EXPECT_TRUE(LockMessageBaseAt(clock, path));
    // Taken at the try after the release; the pauses before it were short,
    // and not all alike, so that writers that met once part.
    ASSERT_EQ(clock.pauses.size(), static_cast<std::size_t>(release_at));
    std::set<int> lengths(clock.pauses.begin(), clock.pauses.end());
    for (int p : clock.pauses) {
      EXPECT_GE(p, 1);
      EXPECT_LE(p, 16);
    }
    if (release_at >= 40) {
      EXPECT_GT(lengths.size(), 1u);
    }
  }
}

TEST(MessageBaseLock, TheWaitTakesNoMoreThanItsBudget) {
  // Pauses end exactly at the budget, and every try before then is made.
  platform::FakeClock clock;
  LockRetry retry(clock);
  int pauses = 0;
  while (retry.Pause()) ++pauses;
  EXPECT_EQ(clock.waited_ms(), kLockBudgetMs);
  EXPECT_GT(pauses, static_cast<int>(kLockBudgetMs / kLockRetryCapMs));
  EXPECT_FALSE(retry.Pause());
  EXPECT_EQ(clock.waited_ms(), kLockBudgetMs);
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
