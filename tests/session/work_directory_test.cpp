// The work directory's checks at start-up: what it must be, what it must
// not hold, and one door at a time.
#include "session/work_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/door_fixture.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Checks the work directory in three stages, on real directories under a scratch root.
// WorkDirectoryProblem gives a text for an unusable path and an empty one for a good path, and
// WorkDirectoryOverlaps lists the files and directories of the door and host that the path is or
// holds. TakeWorkDirectory refuses on such findings with a StartupError; otherwise it locks the
// directory, makes it private and empties it. That emptying is why the overlaps matter.
TEST(WorkDirectoryProblem, NamesWhatIsWrongAndTheFix) {
  ScratchDir dir;
  dir.MakeDir("work");
  dir.Write("file", "");
  fs::create_directory_symlink(dir / "work", dir / "link");
  // The target is not there, yet the expected text speaks of a link and not of a missing
  // directory: the link itself is looked at before its target.
  fs::create_directory_symlink(dir / "gone", dir / "dangling");
  // Overrides the tester's own setting for the length of the test, so the D: case does not depend
  // on it.
  testing::ScopedEnv d("SATCHEL_DRIVE_D", "");
  struct Case {
    std::string work, problem;  // empty: fine
  } cases[] = {
      {dir / "work", ""},
      {"", "the work directory is empty"},
      {dir / "none", "the work directory " + dir / "none" + " does not exist; create " + dir / "none"},
      {dir / "file", "the work directory " + dir / "file" + " is a file, not a directory: " + dir / "file"},
      {dir / "link",
       "the work directory " + dir / "link" + " is a link: name the directory itself (" + dir / "link" + ")"},
      {dir / "dangling", "the work directory " + dir / "dangling" + " is a link"},
      {"D:\\WORK", "the work directory D:\\WORK: drive D: is not mapped; set SATCHEL_DRIVE_D"},
  };
  for (const Case& c : cases) {
    const std::string got = WorkDirectoryProblem(c.work);
    // An empty problem needs an exact comparison, since rfind would find an empty prefix in
    // whatever text came back.
    if (c.problem.empty())
      EXPECT_EQ(got, "") << c.work;
    else
      EXPECT_EQ(got.rfind(c.problem, 0), 0u) << c.work << ": " << got;
  }
}

// A node laid out as a host's: the door's directory, the node directory,
// the host's directory with its bases and user files.
struct NodeLayout : testing::DoorFixture {
  // Its / operator yields a string and binds tighter than +, so text can be joined to a path
  // without brackets.
  ScratchDir dir;
  NodeLayout() {
    for (const char* d : {"door/WORK", "pcb/node1/work", "pcb/msgs", "pcb/main", "other"}) dir.MakeDir(d);
    // A second name for the node directory, to show that an overlap is found through a link.
    fs::create_directory_symlink(dir / "pcb/node1", dir / "alias");
    s.run.HomeDirectory = dir / "door";
    s.run.ConfigPath = dir / "door/SATCHEL.CFG";
    s.config.NodeDirectory = dir / "pcb/node1";
    s.config.ProtocolListPath = dir / "door/PROTOCOL.LST";
    s.host.Config.UsersFilePath = dir / "pcb/main/USERS";
    s.host.Config.CallerLogPath = dir / "pcb/CALLERS";
    s.host.Config.ConferenceDataPath = dir / "pcb/CNAMES.@@@";
    s.host.ConferenceTable.assign(3, {"", ""});
    // Entry 1 of the table is reported as conference 0.
    s.host.ConferenceTable[1].ConfMessagePath = dir / "pcb/msgs/MAIN" + "          ";  // padded, as the table is
    // pcb/gen is not created, nor are the files named above: overlaps are found from the paths,
    // whether or not a file exists yet.
    s.host.BulletinList = {dir / "pcb/gen/BLT1"};
  }
};

TEST(WorkDirectoryOverlaps, AWorkDirectoryThatIsOrHoldsTheDoorsFilesIsNamedWithThem) {
  NodeLayout n;
  const ScratchDir& dir = n.dir;
  struct Case {
    // Lying inside one of the door's directories is allowed; being one of them or containing one
    // of their files is not.
    std::string work;
    std::vector<std::string> overlaps;
  } cases[] = {
      {dir / "pcb/node1/work", {}},  // inside the node directory
      {dir / "door/WORK", {}},       // inside the door's directory
      {dir / "other", {}},
      {dir / "pcb/node1",
       {"is the node directory " + dir / "pcb/node1", "holds PCBOARD.DAT " + dir / "pcb/node1\\pcboard.dat"}},
      {dir / "alias",
       {"is the node directory " + dir / "pcb/node1", "holds PCBOARD.DAT " + dir / "pcb/node1\\pcboard.dat"}},
      {dir / "pcb/msgs",
       {"holds the message base of conference 0 " + dir / "pcb/msgs/MAIN",
        "holds the message index of conference 0 " + dir / "pcb/msgs/MAIN.NDX"}},
      {dir / "door",
       {"is the door's directory " + dir / "door", "holds the door configuration file " + dir / "door/SATCHEL.CFG",
        "holds the protocol list " + dir / "door/PROTOCOL.LST"}},
  };
  for (const Case& c : cases) {
    n.s.config.WorkDirectory = c.work;
    EXPECT_EQ(WorkDirectoryOverlaps(n.s), c.overlaps) << c.work;
  }
  // Everything of the host's, listed as one sentence for the sysop.
  n.s.config.WorkDirectory = dir.path();
  // The door's directory, its configuration and protocol list, the node directory and PCBOARD.DAT,
  // the users file, caller log and conference data, a message base with its index, and one
  // bulletin make 11. The sentence below names the first and counts the other 10.
  EXPECT_EQ(WorkDirectoryOverlaps(n.s).size(), 11u);
  EXPECT_EQ(WorkDirectoryOverlapText(n.s), "the work directory " + dir.path() + " holds the door's directory " +
                                               dir / "door" +
                                               " and 10 more of the door's files, which emptying it would delete: "
                                               "give the door a directory of its own");
}

TEST(TakeWorkDirectory, LocksItMakesItPrivateAndRefusesASecondDoor) {
  // Two sessions with scratch roots of their own, pointed at one work directory. The first stays
  // in scope, so its lock is still held when the second tries.
  NodeLayout first, second;
  const std::string work = first.dir / "pcb/node1/work";
  ASSERT_EQ(::chmod(work.c_str(), 0777), 0);
  // What a killed door left there.
  std::ofstream(work + "/SATDEMO.QWK") << "an earlier caller's packet";
  first.s.config.WorkDirectory = second.s.config.WorkDirectory = work;
  TakeWorkDirectory(first.s);
  struct stat st {};
  ASSERT_EQ(::stat(work.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(std::filesystem::is_empty(work)) << "the earlier caller's files wait for nobody";
  try {
    TakeWorkDirectory(second.s);
    // Reached when nothing was thrown; without it a second door that got the directory would pass
    // unnoticed.
    ADD_FAILURE() << "a second door took it";
  } catch (const StartupError& e) {
    // The message starts with the second door's own configuration path, as that is the file its
    // sysop has to edit.
    EXPECT_EQ(e.message, second.dir / "door/SATCHEL.CFG" + ": work directory in use by another node: " + work +
                             "; give each node a work directory of its own (line 7)");
  }
  struct Case {
    std::string work, message;
  } refused[] = {
      {first.dir / "none", "the work directory " + first.dir / "none" + " does not exist"},
      {first.dir / "pcb", "the work directory " + first.dir / "pcb" + " holds the node directory"},
  };
  for (const Case& c : refused) {
    NodeLayout other;
    other.s.run.ConfigPath = "C:\\DOORS\\SATCHEL.CFG";
    other.s.config.WorkDirectory = c.work;
    // The other layout has a node directory under its own root. Pointing it at the first's makes
    // first.dir's pcb the directory that holds it.
    other.s.config.NodeDirectory = first.s.config.NodeDirectory;
    try {
      TakeWorkDirectory(other.s);
      ADD_FAILURE() << c.work << " was taken";
    } catch (const StartupError& e) {
      EXPECT_EQ(e.message.rfind("C:\\DOORS\\SATCHEL.CFG: " + c.message, 0), 0u) << e.message;
      EXPECT_EQ(e.message.substr(e.message.size() - 8), "(line 7)") << e.message;
    }
    // A refusal must leave no hold behind.
    EXPECT_FALSE(other.s.WorkHold.held());
  }
}

}  // namespace
}  // namespace satchel
