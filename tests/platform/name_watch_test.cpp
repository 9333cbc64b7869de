// The directory watch behind kept files: what moves its count, what does
// not, and the paths it will not vouch for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/name_watch.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using satchel::testing::ScratchDir;

// Drives NameWatch through its count: a test watches a path, reads Changes(), alters the scratch
// tree and reads the count again. The count must move when an entry along the path is renamed,
// removed or replaced, and stay put when only contents, locks or neighbouring names change. Counts
// are compared just for equality, so callers learn that something changed, not how much. The last
// test covers the paths that Watch() refuses.
TEST(NameWatch, RenamesRemovalsAndNewEntriesOnThePathAreChanges) {
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> change;
  } cases[] = {
      {"file renamed over", [](const ScratchDir& d) { std::rename(d.Write("top/base/NEW", "n").c_str(), (d / "top/base/MSGS").c_str()); }},
      {"file renamed away", [](const ScratchDir& d) { std::rename((d / "top/base/MSGS").c_str(), (d / "top/base/OLD").c_str()); }},
      {"file removed", [](const ScratchDir& d) { std::remove((d / "top/base/MSGS").c_str()); }},
      {"its name created again", [](const ScratchDir& d) {
         // Afterwards the path names a file again, so a check that it merely exists would miss
         // this change.
         std::remove((d / "top/base/MSGS").c_str());
         d.Write("top/base/MSGS", "again");
       }},
      {"its directory renamed", [](const ScratchDir& d) { std::rename((d / "top/base").c_str(), (d / "top/moved").c_str()); }},
      {"a directory above renamed", [](const ScratchDir& d) { std::rename((d / "top").c_str(), (d / "elsewhere").c_str()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own tree and watch, since the change breaks the path for good.
    ScratchDir dir;
    const std::string path = dir.Write("top/base/MSGS", "m");
    NameWatch watch;
    ASSERT_TRUE(watch.Watch(path));
    const std::uint64_t before = watch.Changes();
    EXPECT_EQ(watch.Changes(), before) << "nothing happened yet";
    c.change(dir);
    // This read must take in everything pending, even from a change made in two steps, or the next
    // read would differ.
    const std::uint64_t after = watch.Changes();
    EXPECT_NE(after, before);
    EXPECT_EQ(watch.Changes(), after) << "a change is counted once";
  }
}

TEST(NameWatch, WritingTheFilesAndOtherEntriesOnTheWayAreNoChange) {
  ScratchDir dir;
  const std::string path = dir.Write("top/base/MSGS", "m");
  NameWatch watch;
  ASSERT_TRUE(watch.Watch(path));
  const std::uint64_t before = watch.Changes();
  File f;
  ASSERT_TRUE(f.Open(path, File::Mode::ReadWrite));
  ASSERT_TRUE(f.WriteAt(1, std::string(1000, 'x')));
  ASSERT_TRUE(f.TryLockRegion(16, 6));
  f.UnlockRegion(16, 6);
  // OTHER is created, moved and removed inside two directories on the watched path, but its name
  // is not part of that path.
  dir.Write("top/base/OTHER", "o");
  std::rename((dir / "top/base/OTHER").c_str(), (dir / "top/OTHER").c_str());
  std::remove((dir / "top/OTHER").c_str());
  EXPECT_EQ(watch.Changes(), before);
}

TEST(NameWatch, APathThroughALinkIsNotWatched) {
  ScratchDir dir;
  const std::string path = dir.Write("real/MSGS", "m");
  ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink(path.c_str(), (dir / "real/LINKED").c_str()), 0);
  NameWatch watch;
  EXPECT_FALSE(watch.Watch(dir / "link/MSGS"));
  EXPECT_FALSE(watch.Watch(dir / "real/LINKED"));
  // What a relative path names depends on the current directory, and it is refused.
  EXPECT_FALSE(watch.Watch("relative/MSGS"));
  EXPECT_TRUE(watch.Watch(path));
}

}  // namespace
}  // namespace satchel::platform
