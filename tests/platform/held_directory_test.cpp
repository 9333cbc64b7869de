// The held work directory: one holder at a time, never through a link, and
// emptied and made private through its own descriptor.
#include "platform/held_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0177777;
}

// A second door on the same directory, by another name too, cannot take
// it; once the first lets go it can.
TEST(HeldDirectory, OneHolderAtATimeWhateverNameReachesIt) {
  ScratchDir dir;
  const std::string work = dir.MakeDir("WORK");
  fs::create_directory_symlink(work, dir / "alias");
  auto first = std::make_unique<HeldDirectory>();
  ASSERT_EQ(first->Open(work), HeldDirectory::Take::Held);
  HeldDirectory second;
  EXPECT_EQ(second.Open(work), HeldDirectory::Take::InUse);
  EXPECT_EQ(second.Open(dir / "alias/."), HeldDirectory::Take::InUse);
  EXPECT_FALSE(second.held());
  first.reset();
  EXPECT_EQ(second.Open(work), HeldDirectory::Take::Held);
}

TEST(HeldDirectory, ALinkAFileOrNothingIsNotTaken) {
  ScratchDir dir;
  const std::string work = dir.MakeDir("WORK");
  fs::create_directory_symlink(work, dir / "link");
  dir.Write("file", "");
  for (const std::string& path : {dir / "link", dir / "file", dir / "none"}) {
    HeldDirectory held;
    EXPECT_EQ(held.Open(path), HeldDirectory::Take::Failed) << path;
    EXPECT_FALSE(held.error().empty()) << path;
  }
}

// The path may come to name another directory: what the door does to its
// work directory still reaches only the one it took.
TEST(HeldDirectory, EmptiesAndGuardsTheDirectoryItTookNotTheOneThePathNamesNow) {
  ScratchDir dir;
  const std::string work = dir.MakeDir("WORK");
  dir.Write("WORK/SATDEMO.REP", "packet");
  dir.Write("WORK/sub/inner", "x");
  dir.Write("host/PCBOARD.DAT", "the host's");
  HeldDirectory held;
  ASSERT_EQ(held.Open(work), HeldDirectory::Take::Held);
  ASSERT_TRUE(held.MakePrivate());
  EXPECT_EQ(ModeOf(work), 0700u);

  fs::rename(work, dir / "taken");
  fs::create_directory_symlink(dir / "host", work);
  EXPECT_TRUE(held.Empty());
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
  EXPECT_TRUE(fs::exists(dir / "host/PCBOARD.DAT"));

  {
    testing::ScopedCwd in(work);  // the link: the host's directory
    EXPECT_FALSE(held.IsCurrent());
  }
  testing::ScopedCwd in(dir / "taken");
  EXPECT_TRUE(held.IsCurrent());
}

TEST(HeldDirectory, EntriesBecomeTheOwnersAloneAndLinksAreNotFollowed) {
  ScratchDir dir;
  const std::string work = dir.MakeDir("WORK");
  const std::string outside = dir.Write("outside", "");
  ASSERT_EQ(::chmod(outside.c_str(), 04755), 0);
  struct Case {
    const char* name;
    unsigned before, after;
    bool directory;
  } cases[] = {
      {"setid", 06755, 0600, false}, {"open", 0666, 0600, false},  {"none", 0, 0600, false},
      {"sub", 01777, 0700, true},    {"sub/deep", 0755, 0700, true}, {"sub/deep/x", 04711, 0600, false},
  };
  for (const Case& c : cases) {
    if (c.directory) dir.MakeDir(std::string("WORK/") + c.name);
    else dir.Write(std::string("WORK/") + c.name, "");
  }
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
    ASSERT_EQ(::chmod((dir / "WORK/" + it->name).c_str(), it->before), 0) << it->name;
  fs::create_symlink(outside, dir / "WORK/link");
  HeldDirectory held;
  ASSERT_EQ(held.Open(work), HeldDirectory::Take::Held);
  EXPECT_TRUE(held.MakeEntriesPrivate());
  for (const Case& c : cases) EXPECT_EQ(ModeOf(dir / "WORK/" + c.name), c.after) << c.name;
  EXPECT_EQ(ModeOf(outside), 04755u);
}

}  // namespace
}  // namespace satchel::platform
