// The file handle: positioned I/O, untrusted opens, and the region lock
// shared between processes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScratchDir;

TEST(File, ReadsAndWritesAtOffsetsAndAppends) {
  ScratchDir dir;
  const std::string path = dir / "MSGS";
  File f;
  ASSERT_TRUE(f.Open(path, File::Mode::Create));
  EXPECT_TRUE(f.WriteAt(0, "header"));
  EXPECT_TRUE(f.WriteAt(10, "X"));  // past the end: a gap of NULs
  EXPECT_TRUE(f.Append("tail"));
  EXPECT_EQ(f.Size(), 15);
  EXPECT_EQ(f.ReadAll(), std::string("header\0\0\0\0Xtail", 15));
  EXPECT_EQ(f.ReadAt(11, 100), "tail");
  EXPECT_EQ(f.ReadAt(50, 4), "");
  EXPECT_TRUE(f.Truncate(6));
  EXPECT_EQ(f.ReadAll(), "header");
  f.Close();
  EXPECT_FALSE(f.is_open());

  File log;
  ASSERT_TRUE(log.Open(dir / "msgs", File::Mode::Append));  // mapped to MSGS
  EXPECT_TRUE(log.Append("+1"));
  EXPECT_TRUE(log.WriteAt(0, "+2"));  // an append-mode file writes at its end
  EXPECT_EQ(ReadWholeFile(path).value_or(""), "header+1+2");

  File moved = std::move(log);
  EXPECT_FALSE(log.is_open());
  EXPECT_TRUE(moved.is_open());
}

TEST(File, ReadsThroughAFileOpenedForWritingLeaveItsAccessTime) {
  ScratchDir dir;
  const std::string path = dir.Write("MSGS", std::string(256, 'm'));
  // Two days back: a read now would move it even on a filesystem that
  // writes access times back only now and then.
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[1]);
  times[0] = times[1];
  times[0].tv_sec -= 2 * 24 * 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat before, after;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  File f;
  ASSERT_TRUE(f.Open(path, File::Mode::ReadWrite));
  EXPECT_EQ(f.ReadAt(0, 128), std::string(128, 'm'));
  EXPECT_TRUE(f.WriteAt(128, "new"));
  EXPECT_EQ(f.ReadAt(128, 3), "new");
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
}

TEST(File, KnowsWhichFileAPathNamesNow) {
  ScratchDir dir;
  const std::string path = dir.Write("MSGS", std::string(300, 'm'));
  File held;
  ASSERT_TRUE(held.Open(path, File::Mode::ReadWrite));
  const auto id = held.Id();
  ASSERT_TRUE(id.has_value());
  const auto named = StatFile(path);
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->id, *id);
  EXPECT_EQ(named->size, 300);
  EXPECT_EQ(held.Size(), 300);

  // Renamed over: the path names another file, the handle keeps the old one.
  const std::string fresh = dir.Write("FRESH", "new");
  ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
  const auto renamed = StatFile(path);
  ASSERT_TRUE(renamed.has_value());
  EXPECT_NE(renamed->id, *id);
  EXPECT_EQ(renamed->size, 3);
  EXPECT_EQ(held.Id(), id);
  EXPECT_EQ(held.Size(), 300);

  EXPECT_EQ(StatFile(dir / "missing"), std::nullopt);
  held.Close();
  EXPECT_EQ(held.Id(), std::nullopt);
}

TEST(File, OpenFailsCleanly) {
  ScratchDir dir;
  File f;
  EXPECT_FALSE(f.Open(dir / "missing", File::Mode::Read));
  EXPECT_FALSE(f.Open(dir / "missing", File::Mode::ReadWrite));
  EXPECT_FALSE(f.Open(dir.path(), File::Mode::Read));  // a directory
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.Size(), -1);
  EXPECT_FALSE(f.WriteAt(0, "x"));
  EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
  EXPECT_FALSE(WriteWholeFile(dir / "no/such/dir/file", "x"));
  ASSERT_TRUE(WriteWholeFile(dir / "Batch.BAT", "one\r\n"));
  EXPECT_TRUE(WriteWholeFile(dir / "BATCH.bat", "two\r\n"));  // the same file, truncated
  EXPECT_EQ(ReadWholeFile(dir / "Batch.BAT").value_or(""), "two\r\n");
}

TEST(File, OpenUntrustedTakesOnlyRegularFiles) {
  ScratchDir dir;
  const std::string real = dir.Write("REPLY.MSG", "reply");
  ASSERT_EQ(::symlink(real.c_str(), (dir / "LINK.MSG").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "FIFO.MSG").c_str(), 0600), 0);
  dir.MakeDir("DIR.MSG");

  File f;
  ASSERT_TRUE(f.OpenUntrusted(dir / "reply.msg"));
  EXPECT_EQ(f.ReadAll(), "reply");
  for (const char* name : {"LINK.MSG", "FIFO.MSG", "DIR.MSG", "NONE.MSG"}) {
    EXPECT_FALSE(f.OpenUntrusted(dir / name)) << name;
    EXPECT_FALSE(f.is_open()) << name;
  }
}

// Runs fn in a child process and returns its exit status.
template <typename Fn>
int InChild(Fn fn) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(File, TheRegionLockKeepsOutAnotherProcessUntilReleased) {
  ScratchDir dir;
  const std::string path = dir.Write("MSGS", std::string(128, ' '));
  auto other_process_locks = [&] {
    return InChild([&] {
      File f;
      if (!f.Open(path, File::Mode::ReadWrite)) return 2;
      return f.TryLockRegion(16, 6) ? 0 : 1;
    });
  };

  File holder;
  ASSERT_TRUE(holder.Open(path, File::Mode::ReadWrite));
  ASSERT_TRUE(holder.TryLockRegion(16, 6));
  EXPECT_EQ(other_process_locks(), 1);
  // Another open in the same process is another holder too.
  File second;
  ASSERT_TRUE(second.Open(path, File::Mode::ReadWrite));
  EXPECT_FALSE(second.TryLockRegion(20, 1));
  EXPECT_TRUE(second.TryLockRegion(22, 6));  // outside the held bytes
  second.Close();

  holder.UnlockRegion(16, 6);
  EXPECT_EQ(other_process_locks(), 0);
  ASSERT_TRUE(holder.TryLockRegion(16, 6));
  holder.Close();  // closing releases it as well
  EXPECT_EQ(other_process_locks(), 0);
}

}  // namespace
}  // namespace satchel::platform
