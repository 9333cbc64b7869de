// Drive letters, backslashes and case-blind lookup of each path component.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::ScratchDir;

// Checks how DOS path text becomes a native path: a drive prefix gives way to a directory named by
// an environment variable, backslashes turn into slashes, and components are matched on disk
// whatever their case. The tests build a scratch tree, point drive variables or the working
// directory at it, and compare exact strings, so joining and letter case count too.
// CurrentDirectoryAsDos is the way back, and ResolvedPath goes further by following links and
// dots. The scratch directory is declared before the scoped settings, so they are undone before
// the tree is removed.
TEST(MapPath, DosPathsFindTheDirectoriesOnDiskInAnyCase) {
  ScratchDir dir;
  dir.MakeDir("bbs/Main");
  dir.Write("bbs/Main/msgs", "x");
  dir.Write("bbs/Main/MSGS.NDX", "x");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  // Drive Z starts inside drive C's tree, so Z:\MAIN\MSGS and C:\BBS\MAIN\MSGS have to end at the
  // same file.
  ScopedEnv z("SATCHEL_DRIVE_Z", dir.path() + "/bbs");

  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {"C:\\BBS\\MAIN\\MSGS", dir / "bbs/Main/msgs"},
      {"c:\\bbs\\main\\msgs.ndx", dir / "bbs/Main/MSGS.NDX"},
      {"C:/BBS/Main/msgs", dir / "bbs/Main/msgs"},
      {"Z:\\MAIN\\MSGS", dir / "bbs/Main/msgs"},
      // New components keep the case they were given.
      {"C:\\BBS\\MAIN\\New.Txt", dir / "bbs/Main/New.Txt"},
      {"C:\\BBS\\NOPE\\Sub\\F", dir / "bbs/NOPE/Sub/F"},
      {"C:\\", dir.path()},
  };
  for (const Case& c : cases) {
    MappedPath m = MapPath(c.in);
    ASSERT_TRUE(m.ok()) << c.in << ": " << m.error;
    EXPECT_EQ(m.path, c.want) << c.in;
  }
}

// Needs a case-sensitive file system, since Data and DATA must exist side by side.
TEST(MapPath, AnExactMatchWinsOverAnotherCase) {
  ScratchDir dir;
  dir.Write("Data/file", "a");
  dir.Write("DATA/FILE", "b");
  EXPECT_EQ(MapPath(dir / "DATA/FILE").path, dir / "DATA/FILE");
  EXPECT_EQ(MapPath(dir / "Data/file").path, dir / "Data/file");
  // Neither directory matches "data" exactly, so name order decides: "DATA" sorts before "Data"
  // because 'A' is 65 and 'a' is 97.
  EXPECT_EQ(ReadWholeFile(dir / "data/File").value_or(""), "b");  // first in name order
}

// A path that exists as given comes back as the component walk builds it.
TEST(MapPath, AnExistingPathComesBackJoinedAsTheWalkJoinsIt) {
  ScratchDir dir;
  dir.Write("Data/file", "a");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  EXPECT_EQ(MapPath(dir.path() + "//Data///file").path, dir / "Data/file");
  // Repeated slashes collapse, but "." and ".." stay in the result as components; only
  // ResolvedPath removes them.
  EXPECT_EQ(MapPath("C:\\Data\\.\\file").path, dir / "Data/./file");
  EXPECT_EQ(MapPath("C:\\Data\\..\\Data\\file").path, dir / "Data/../Data/file");
  EXPECT_EQ(MapPath("C:\\DATA\\..\\data\\FILE").path, dir / "Data/../Data/file");
}

TEST(MapPath, NativeAndRelativePathsGoThroughTheSameLookup) {
  ScratchDir dir;
  dir.Write("Work/SATCHEL.QWK", "q");
  EXPECT_EQ(MapPath(dir / "work/satchel.qwk").path, dir / "Work/SATCHEL.QWK");
  ScopedCwd cwd(dir.path());
  // A relative path stays relative: the lookup corrects its case without putting the working
  // directory in front.
  EXPECT_EQ(MapPath("work\\Satchel.qwk").path, "Work/SATCHEL.QWK");
  EXPECT_EQ(MapPath("./WORK/new").path, "./Work/new");
}

TEST(MapPath, AnUnmappedDriveIsAnErrorNamingTheVariable) {
  ::unsetenv("SATCHEL_DRIVE_D");
  MappedPath m = MapPath("D:\\PCB\\PCBOARD.DAT");
  EXPECT_FALSE(m.ok());
  EXPECT_TRUE(m.path.empty());
  EXPECT_EQ(m.error, "drive D: is not mapped; set SATCHEL_DRIVE_D");
  EXPECT_EQ(MapPath("q:x").error, "drive Q: is not mapped; set SATCHEL_DRIVE_Q");
  // NativePath has no error to return, so an unmapped path comes back unchanged.
  EXPECT_EQ(NativePath("D:\\PCB"), "D:\\PCB");
  EXPECT_FALSE(FileExists("D:\\PCB\\PCBOARD.DAT"));
}

TEST(CurrentDirectoryAsDos, NamesTheDriveWhenTheDirectoryIsMapped) {
  ScratchDir dir;
  dir.MakeDir("doors/qwk");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  {
    ScopedCwd cwd(dir / "doors/qwk");
    EXPECT_EQ(CurrentDirectoryAsDos(), "C:\\doors\\qwk");
    EXPECT_EQ(MapPath(CurrentDirectoryAsDos()).path, dir / "doors/qwk");
  }
  {
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(CurrentDirectoryAsDos(), "C:\\");
  }
  ScopedCwd cwd("/");
  EXPECT_EQ(CurrentDirectoryAsDos(), "/");
}

TEST(MapPath, PathsWithoutARootStartFromTheCurrentDrive) {
  ScratchDir dir;
  dir.Write("Doors/Qwk/SATCHEL.MEN", "m");
  dir.Write("PCB/PCBOARD.DAT", "p");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  ScopedCwd cwd(dir / "Doors/Qwk");
  // A leading backslash means the root of the current drive, which is C here because the working
  // directory lies under C's directory.
  EXPECT_EQ(MapPath("\\PCB\\PCBOARD.DAT").path, dir / "PCB/PCBOARD.DAT");
  EXPECT_EQ(MapPath("C:satchel.men").path, dir / "Doors/Qwk/SATCHEL.MEN");
  EXPECT_EQ(MapPath("satchel.men").path, "SATCHEL.MEN");
  EXPECT_EQ(MapPath("/").path, "/");  // a slash is native
}

// Two spellings of one place resolve alike, whether it exists or not yet:
// the work directory is compared with the door's files this way.
TEST(ResolvedPath, LinksDotsAndDrivesResolveToOnePlace) {
  ScratchDir dir;
  dir.MakeDir("bbs/Node1");
  std::filesystem::create_directory_symlink(dir / "bbs", dir / "pcb");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  ScopedCwd cwd(dir / "bbs");
  // The temporary directory may itself be reached through a link, so the expected paths start from
  // its canonical form.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  struct Case {
    std::string in, want;
  } cases[] = {
      {"C:\\BBS\\NODE1", real + "/bbs/Node1"},
      {"C:\\PCB\\NODE1", real + "/bbs/Node1"},
      {dir / "pcb/../bbs/Node1/", real + "/bbs/Node1"},
      {"Node1", real + "/bbs/Node1"},
      {".", real + "/bbs"},
      {"C:\\PCB\\NODE1\\WORK\\NEW", real + "/bbs/Node1/WORK/NEW"},
      {"C:\\", real},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvedPath(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace satchel::platform
