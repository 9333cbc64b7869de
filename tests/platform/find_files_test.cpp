// DOS wildcards, find-first with the file's date, and deleting by pattern.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>

#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

// Checks DOS pattern matching on bare strings, then through directory listings, and then the
// emptying of directories and the deletion of single files. The matching table needs no disk. The
// other tests build a scratch tree, and the listing test also maps drive C to it so that DOS paths
// lead there. Names are often asked for in a case other than the one on disk, so the results rest
// on case-blind lookup as well.
TEST(DosWildcardMatch, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "WELCOME", true},
      {"*.*", "CONTROL.DAT", true},
      {"*", "CONTROL.DAT", true},
      {"BLT-0.?", "BLT-0.3", true},
      {"BLT-0.?", "BLT-0.10", false},
      {"BLT-0.?", "BLT-0.", false},
      {"*.ndx", "001.NDX", true},
      {"*.NDX", "MESSAGES.DAT", false},
      {"MSGS.*", "MSGS", true},
      {"MSGS.*", "msgs.ndx", true},
      {"*.", "WELCOME", true},
      {"*.", "WELCOME.BAT", false},
      {"SAT??.QWK", "SAT01.qwk", true},
      {"SAT??.QWK", "SAT1.QWK", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"CONTROL.DAT", "control.dat", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FindFiles, ListsRegularFilesByNameWithTheirLocalDate) {
  ScratchDir dir;
  dir.Write("Blt/BLT-0.3", "three");
  dir.Write("Blt/blt-0.1", "1");
  dir.Write("Blt/BLT-0.10", "ten");
  // Its name fits BLT-0.? too, so only its type keeps it out of the results.
  dir.MakeDir("Blt/BLT-0.4");  // a directory is not a file
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so the 2 here is the month 3 expected below. With
  // tm_isdst at -1, mktime works out daylight saving itself.
  tm.tm_year = 2025 - 1900, tm.tm_mon = 2, tm.tm_mday = 7, tm.tm_hour = 9, tm.tm_min = 5,
  tm.tm_sec = 42, tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "Blt/BLT-0.3").c_str(), times, 0), 0);

  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  auto found = FindFiles("C:\\BLT\\BLT-0.?");
  // BLT-0.10 drops out because ? stands for one character and two follow the dot.
  ASSERT_EQ(found.size(), 2u);
  // Byte order, not case-blind order: 'B' (0x42) comes before 'b' (0x62), so BLT-0.3 precedes
  // blt-0.1.
  EXPECT_EQ(found[0].name, "BLT-0.3");
  EXPECT_EQ(found[1].name, "blt-0.1");
  const FoundFile& f = found[0];
  EXPECT_EQ(f.path, dir / "Blt/BLT-0.3");
  EXPECT_EQ(f.size, 5);
  EXPECT_EQ((std::array{f.year, f.month, f.day, f.hour, f.minute, f.second}),
            (std::array{2025, 3, 7, 9, 5, 42}));

  auto first = FindFirst("c:\\blt\\blt-0.3");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "BLT-0.3");
  EXPECT_FALSE(FindFirst("C:\\BLT\\BLT-0.9").has_value());
  EXPECT_FALSE(FindFirst("C:\\NOWHERE\\*.*").has_value());
  EXPECT_EQ(FindFiles("C:\\BLT\\*.*").size(), 3u);
}

TEST(DeleteFiles, EmptyingADirectoryRemovesEverythingButNeverWhatALinkPointsTo) {
  ScratchDir dir;
  dir.Write("work/MESSAGES.DAT", "m");
  dir.Write("work/001.NDX", "i");
  dir.Write("work/SATDEMO.MSG/x", "planted");
  dir.Write("work/a/b/c/d/deep", "k");
  dir.MakeDir("work/empty");
  const std::string precious = dir.Write("precious.txt", "p");
  dir.Write("outside/also-precious", "p");
  ASSERT_EQ(::symlink(precious.c_str(), (dir / "work/link.dat").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "work/dirlink").c_str()), 0);
  // This link sits three levels down, so the recursive removal must also unlink links rather than
  // follow them.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "work/a/b/uplink").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "work/a/fifo").c_str(), 0600), 0);

  EXPECT_TRUE(EmptyDirectory(dir / "WORK"));
  // The directory itself must survive: is_empty throws if it is gone.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "work"));
  EXPECT_TRUE(FileExists(precious));
  EXPECT_TRUE(FileExists(dir / "outside/also-precious"));
  EXPECT_TRUE(EmptyDirectory(dir / "work"));  // already empty
  EXPECT_FALSE(EmptyDirectory(dir / "missing"));

  dir.Write("work/KEEP", "k");
  EXPECT_TRUE(DeleteFile(dir / "WORK/keep"));
  EXPECT_FALSE(DeleteFile(dir / "work/KEEP"));
}

}  // namespace
}  // namespace satchel::platform
