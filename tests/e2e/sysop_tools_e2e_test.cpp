// The real satchel as a sysop meets it before the first caller: --help,
// --version, a mistyped option, and --check on a sample node, sound or
// broken in one of the ways a node gets broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

namespace fs = std::filesystem;

// Puts text between single quotes so that the shell passes backslashes and spaces through
// unchanged, as DOS paths and temporary directories need. The text itself must hold no single
// quote, which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// satchel with arguments, in dir, stdout and stderr together.
std::string RunSatchel(const std::string& args, int* status, const std::string& dir = "/",
                       const std::string& env = "") {
  // The shell reads args and env as they stand, so one string can carry several options or
  // settings, and callers must quote any value with a backslash in it. Only satchel's arguments
  // are seen by satchel; env takes its own options and assignments from the words before the
  // binary's path.
  return RunCommand("cd " + Quoted(dir) + " && env " + env + " " + SATCHEL_BINARY + " " + args + " 2>&1", status);
}

TEST(SysopToolsE2e, HelpAndVersionExitZeroAndAnUnknownOptionIsNamed) {
  for (const char* option : {"--help", "-h"}) {
    // Starts at -1, a value no test here expects, so a status that was never filled in cannot pass
    // for a success.
    int status = -1;
    const std::string out = RunSatchel(option, &status);
    EXPECT_EQ(status, 0) << option;
    for (const char* word : {"usage: satchel CONFIGPATH", "--check CONFIGPATH", "SATCHEL_DRIVE_C", "SATCHEL_LINK",
                             "Exit status", "SATCHEL.ERR"})
      EXPECT_NE(out.find(word), std::string::npos) << option << ": " << word << "\n" << out;
  }

  // The build's git describe: the commit the tree was at when it was built.
  const std::string head = RunCommand("git -C " + Quoted(SATCHEL_SOURCE_DIR) + " rev-parse HEAD 2>/dev/null");
  for (const char* option : {"--version", "-V"}) {
    int status = -1;
    const std::string out = RunSatchel(option, &status);
    EXPECT_EQ(status, 0) << option;
    // The ß is written as its two UTF-8 bytes, and the literal is split after them because a hex
    // escape takes every hex digit that follows: \x9F16 would be read as one escape. rfind with
    // position 0 matches only at the start of the output, so nothing may be printed before the
    // version.
    EXPECT_EQ(out.rfind("satchel v1.0\xC3\x9F" "16\nbuild ", 0), 0u) << out;
    const std::string build = out.substr(out.find("build ") + 6);
    // Cuts the build text at the first dash or line end, so "1a2b3c4-dirty" leaves "1a2b3c4". The
    // check below needs the text to begin with the commit hash, which may be abbreviated: it has
    // to be a prefix of the full hash in head.
    const std::string hash = build.substr(0, build.find_first_of("-\n"));
    // head is empty when git is not installed or the source directory is no repository; the hash
    // then has nothing to be compared with.
    if (!head.empty()) {
      EXPECT_EQ(head.rfind(hash, 0), 0u) << option << ": " << out << " at " << head;
    }
  }

  SampleNode node;
  ASSERT_TRUE(node.ok());
  // Options are matched with their case, so --HELP is as unknown as --chek. A valid configuration
  // path follows each one and the node is sound, so the exit status of 2 can only come from the
  // option itself.
  for (const char* option : {"--HELP", "-x", "--chek"}) {
    int status = -1;
    const std::string out =
        RunSatchel(std::string(option) + " 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", &status, node.DoorDir(),
                   "SATCHEL_CONSOLE=none SATCHEL_LINK=stdio SATCHEL_DRIVE_C=" + Quoted(node.root()));
    EXPECT_EQ(status, 2) << option;
    EXPECT_NE(out.find(std::string("satchel: unknown option ") + option), std::string::npos) << out;
    // This message would mean that the mistyped option had been taken for the configuration path.
    EXPECT_EQ(out.find("configuration file cannot be read"), std::string::npos) << out;
  }
}

TEST(SysopToolsE2e, MkbbsHelpAndAnUnknownOption) {
  int status = -1;
  std::string out = RunCommand(std::string(SATCHEL_MKBBS) + " --help 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.rfind("usage: satchel-mkbbs ", 0), 0u) << out;
  EXPECT_NE(out.find("--first-visit"), std::string::npos) << out;
  // The target directory comes after the bad option. It must not exist before the run, since its
  // absence afterwards is what shows that the option was refused before anything was written.
  out = RunCommand(std::string(SATCHEL_MKBBS) + " --bogus /tmp/never-written 2>&1", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.rfind("satchel-mkbbs: unknown option --bogus\nusage: ", 0), 0u) << out;
  EXPECT_FALSE(fs::exists("/tmp/never-written"));
}

// A start-up message names the file as the door was given it, and beside it
// the Linux path tried and why it failed: here drive C mapped one level too
// deep, and a file that is there but not readable to the door's user.
TEST(SysopToolsE2e, AConfigurationPathIsShownAsGivenWithTheLinuxPathTried) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  // config carries its own shell quotes because RunSatchel does not add them. Each logged text
  // begins with the space that follows the time stamp in the log, so the path must be the first
  // thing in the message. With C: mapped to root/DOORS, the path C:\DOORS\SATCHEL\SATCHEL.CFG
  // becomes root/DOORS/DOORS/SATCHEL/SATCHEL.CFG, and the doubled DOORS shows the sysop the wrong
  // mapping.
  const struct {
    const char* name;
    std::string config, drive_c, logged;
  } cases[] = {
      {"as given", "'c:\\doors\\satchel\\Missing.cfg'", node.root(),
       " c:\\doors\\satchel\\Missing.cfg: the door configuration file cannot be read (" + node.DoorDir() +
           "/Missing.cfg: No such file or directory)\r\n"},
      {"drive mapped too deep", "'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", node.root() + "/DOORS",
       " C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the door configuration file cannot be read (" + node.root() +
           "/DOORS/DOORS/SATCHEL/SATCHEL.CFG: No such file or directory)\r\n"},
      {"a directory", "'C:\\DOORS\\SATCHEL'", node.root(),
       " C:\\DOORS\\SATCHEL: the door configuration file cannot be read (" + node.DoorDir() +
           ": Is a directory)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one node and the door appends to its log, so the log is removed to keep an
    // earlier case's message from being found in a later one. Where there is no log yet, remove
    // does nothing.
    std::filesystem::remove(node.DoorDir() + "/SATCHEL.ERR");
    int status = -1;
    RunSatchel(c.config, &status, node.DoorDir(),
               "SATCHEL_CONSOLE=none SATCHEL_LINK=stdio SATCHEL_DRIVE_C=" + Quoted(c.drive_c));
    // A configuration that cannot be read ends with 1; 2 is kept for a command line not understood
    // and for a caller's line that cannot be opened.
    EXPECT_EQ(status, 1);
    // Its stderr is the caller's line here, so the message is in the error log.
    const std::string log = ReadFile(node.DoorDir() + "/SATCHEL.ERR");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

// Every file under root with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by path, so two snapshots compare equal whatever order the directory iterator goes in.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Directories are stamped too: creating or deleting a file changes the time of the directory
    // that holds it, so even a temporary file that is gone again leaves a trace.
    const auto time = fs::last_write_time(e.path()).time_since_epoch().count();
    files[e.path().string()] = std::to_string(time) + ":" + (e.is_regular_file() ? ReadFile(e.path()) : "dir");
  }
  return files;
}

// Arguments for env, which must come first after the command's name: env reads no more options
// once it has met an assignment, so -u has to stand before any setting. Removing SATCHEL_DRIVE_D
// keeps drive D: unmapped whatever the environment of the test run holds, and the cases that use
// D: depend on that.
std::string CheckEnv(const SampleNode& node) {
  return "-u SATCHEL_DRIVE_D SATCHEL_DRIVE_C=" + Quoted(node.root());
}

TEST(SysopToolsE2e, CheckOfTheSampleNodeFindsItReadyAndChangesNothing) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  // Another node is writing to the Main Board: the check neither waits for
  // its lock nor takes one.
  platform::File held;
  ASSERT_TRUE(held.Open(BasePath(node, 0), platform::File::Mode::ReadWrite));
  // The lock belongs to the test's process, so the satchel started below meets it as another
  // program's. held must stay in scope until the check has ended, because closing the file would
  // release the lock.
  ASSERT_TRUE(held.TryLockRegion(16, 6));
  const auto before = Snapshot(node.root());
  const auto start = std::chrono::steady_clock::now();
  int status = -1;
  const std::string out = RunSatchel("--check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", &status, node.DoorDir(),
                                     CheckEnv(node));
  EXPECT_EQ(status, 0) << out;
  // The whole output is compared, so a warning beside the verdict would fail the test as well.
  EXPECT_EQ(out, "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the node is ready.\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // six lock attempts would take five
  // Equal bytes and times also mean that the check created no error log and left nothing in the
  // work directory.
  EXPECT_EQ(Snapshot(node.root()), before);
}

TEST(SysopToolsE2e, CheckOfABrokenNodeNamesTheFileAndTheProblem) {
  // One way to break a node and the report it must bring. line_start is the file the sysop has to
  // look at, by its DOS path, and problem is how the text after it begins. Each breakage must
  // cause a single problem, since the closing line is expected to count 1. For the index case,
  // records are 4 bytes: 199 * 4 bytes leave 199 records against a header whose High is 200.
  struct Case {
    const char* name;
    std::function<void(const SampleNode&)> br;
    std::string line_start, problem;
    // Set where the breakage is only a matter of permission bits, which do not bind root.
    bool as_other_user = false;
  } cases[] = {
      {"missing PCBOARD.DAT", [](const SampleNode& n) { fs::remove(n.NodeDir() + "/PCBOARD.DAT"); },
       "C:\\BBS\\NODE1\\pcboard.dat: ", "the host configuration file cannot be read"},
      {"a header that disagrees with its index",
       [](const SampleNode& n) { fs::resize_file(BasePath(n, 0) + ".NDX", 199 * 4); },
       "C:\\BBS\\MSGS\\MAIN: ",
       "the header disagrees with its index: High past the end of the index (High 200, Low 1, 199 index "
       "records); the base is damaged and replies to it are refused (conference 0 Main Board)"},
      {"a protocol word not on PATH",
       [](const SampleNode& n) { SetLine(n.DoorDir() + "/PROTOCOL.LST", 3, "nosuch-sz -q"); },
       "C:\\DOORS\\SATCHEL\\PROTOCOL.LST: ", "the send command \"nosuch-sz -q\" runs nosuch-sz, which is no "
                                            "built-in, batch file or program on PATH"},
      {"an unmapped drive", [](const SampleNode& n) { SetLine(n.ConfigFile(), 7, "D:\\WORK"); },
       "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: ",
       "the work directory D:\\WORK: drive D: is not mapped; set SATCHEL_DRIVE_D (line 7)"},
      {"a short USERS.SYS", [](const SampleNode& n) { fs::resize_file(n.DoorUser(), 100); },
       "C:\\BBS\\NODE1\\USERS.SYS: ", "the door user file has 100 bytes, fewer than the 304 its header announces"},
      {"a missing message base",
       [](const SampleNode& n) {
         // The index goes with its base, so the whole conference is absent and one problem is
         // reported for it, not one for each file.
         fs::remove(BasePath(n, 3));
         fs::remove(BasePath(n, 3) + ".NDX");
       },
       "C:\\BBS\\CNAMES.@@@: ", "the message base C:\\BBS\\MSGS\\PROG does not exist"},
      {"a missing protocol list", [](const SampleNode& n) { fs::remove(n.DoorDir() + "/PROTOCOL.LST"); },
       "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: ", "the protocol list C:\\DOORS\\SATCHEL\\PROTOCOL.LST does not exist"},
      {"a configuration file cut short",
       [](const SampleNode& n) {
         fs::resize_file(n.ConfigFile(), ReadFile(n.ConfigFile()).find("C:\\DOORS\\SATCHEL\\P"));
       },
       "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: ", "the file ends before the protocol list path (line 13)"},
      {"a bulletin that is gone", [](const SampleNode& n) { fs::remove(NativeOf(n, sample::kBulletin2)); },
       "C:\\BBS\\GEN\\BLT.LST: ", "bulletin 2 C:\\BBS\\GEN\\BLT2 does not exist"},
      {"an error log that cannot be written",
       [](const SampleNode& n) {
         // The file has to exist before its mode can be changed; made read-only, it can still be
         // opened for reading but not for appending.
         hostsim::WriteBytes(n.DoorDir() + "/SATCHEL.ERR", "");
         fs::permissions(n.DoorDir() + "/SATCHEL.ERR", fs::perms(0444));
       },
       "C:\\DOORS\\SATCHEL\\SATCHEL.ERR: ", "the error log cannot be written; give the door's user write access to ",
       true},
      {"a work directory that is not writable",
       [](const SampleNode& n) { fs::permissions(n.NodeDir() + "/WORK", fs::perms(0555)); },
       "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: ", "the work directory C:\\BBS\\NODE1\\WORK is not writable", true},
  };
  for (const Case& c : cases) {
    // A fresh node for each case, so that no breakage adds to the count of the next.
    SampleNode node;
    ASSERT_TRUE(node.ok());
    c.br(node);
    // Root writes anywhere: the node is handed to another user, who then
    // lacks what a door run by that user would lack.
    std::string prefix;
    if (c.as_other_user && ::geteuid() == 0) {
      // RunCommand is not asked for a status here, so the echoed word is the proof that chown
      // succeeded. The numeric id needs no account name on the machine. When the tests do not run
      // as root, none of this is needed: the permission bits already bind the user who runs them.
      ASSERT_EQ(RunCommand("chown -R 65534:65534 " + Quoted(node.root()) + " && echo ok"), "ok\n");
      prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    int status = -1;
    // A newline in front: every problem then starts after one.
    const std::string out = "\n" + RunCommand("cd " + Quoted(node.DoorDir()) + " && env " + CheckEnv(node) + " " +
                                                  prefix + SATCHEL_BINARY +
                                                  " --check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG' 2>&1",
                                              &status);
    EXPECT_EQ(status, 1) << c.name << "\n" << out;
    // The leading newline ties the match to the start of a line. The end is left open, because
    // some messages go on with details such as the Linux path.
    EXPECT_NE(out.find("\n" + c.line_start + c.problem), std::string::npos)
        << c.name << ": wanted " << c.line_start << c.problem << "\n" << out;
    EXPECT_NE(out.find("C:\\DOORS\\SATCHEL\\SATCHEL.CFG: 1 problem; the node is not ready.\n"), std::string::npos)
        << c.name << "\n" << out;
  }
}

// Every setting start-up reads is checked as start-up reads it: the ones
// the door would stop on, or run without its console for.
TEST(SysopToolsE2e, CheckFindsASettingTheDoorWouldStopOn) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  const std::string error_log = node.DoorDir() + "/SATCHEL.ERR";
  // One setting for each case, and the whole of the problem line expected for it. A size takes
  // plain bytes only, so 64M is refused and the message gives the same amount as 64 * 1024 * 1024
  // = 67108864. The last case has no setting: its problem is a directory lying where the error log
  // belongs.
  const struct {
    std::string setting, problem;
    bool log_a_directory = false;
  } cases[] = {
      {"SATCHEL_UNPACK_LIMIT=64M", "SATCHEL_UNPACK_LIMIT is \"64M\": it must be a number of bytes, such as 67108864"},
      {"SATCHEL_LINK=stdin", "SATCHEL_LINK=stdin: the caller's line cannot be opened (No such file or directory)"},
      {"SATCHEL_LINK=/dev/ttyS9",
       "SATCHEL_LINK=/dev/ttyS9: the caller's line cannot be opened (No such file or directory)"},
      {"SATCHEL_LINK=fd:three", "SATCHEL_LINK=fd:three: the caller's line cannot be opened (not a descriptor number)"},
      {"SATCHEL_CONSOLE=/dev/tty99",
       "SATCHEL_CONSOLE: cannot open console /dev/tty99: No such file or directory; the door would run without the "
       "sysop's screen"},
      {"SATCHEL_CONSOLE=/dev/null",
       "SATCHEL_CONSOLE: console /dev/null is not a terminal; the door would run without the sysop's screen"},
      {"", "C:\\DOORS\\SATCHEL\\SATCHEL.ERR: the error log is a directory, where the door appends to a file; remove " +
               error_log,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    if (c.log_a_directory) std::filesystem::create_directory(error_log);
    int status = -1;
    // The setting comes after CheckEnv, whose -u must stay in front of every assignment.
    const std::string out = RunSatchel("--check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", &status, node.DoorDir(),
                                       CheckEnv(node) + " " + c.setting);
    // The node serves all the cases, so the directory must be gone before the next one. It is
    // empty, which remove requires of a directory; in the other cases there may be nothing to
    // remove.
    std::filesystem::remove(error_log);
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out, c.problem + "\nC:\\DOORS\\SATCHEL\\SATCHEL.CFG: 1 problem; the node is not ready.\n");
  }
}

// The check goes on after a problem, and what only follows from one it has
// named is listed once under it.
TEST(SysopToolsE2e, CheckGoesOnAfterAProblemAndNamesAConsequenceUnderItsCause) {
  {
    SCOPED_TRACE("a USERS.SYS cut short and a missing base");
    SampleNode node;
    ASSERT_TRUE(node.ok());
    // Two breakages with separate causes: the short user file must not keep the check from getting
    // as far as the message bases.
    fs::resize_file(node.DoorUser(), 100);
    fs::remove(BasePath(node, 3));
    int status = -1;
    const std::string out = RunSatchel("--check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", &status, node.DoorDir(),
                                       CheckEnv(node));
    EXPECT_EQ(status, 1) << out;
    // Compared whole, so the order is fixed too: the user file first, then the conference list,
    // and both are counted.
    EXPECT_EQ(out, "C:\\BBS\\NODE1\\USERS.SYS: the door user file has 100 bytes, fewer than the 304 its header "
                   "announces\n"
                   "C:\\BBS\\CNAMES.@@@: the message base C:\\BBS\\MSGS\\PROG does not exist: no file " +
                       BasePath(node, 3) +
                       " (conference 3 Programming)\n"
                       "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: 2 problems; the node is not ready.\n");
  }
  {
    SCOPED_TRACE("the node directory on a drive not mapped");
    SampleNode node;
    ASSERT_TRUE(node.ok());
    SetLine(node.ConfigFile(), 6, "D:\\BBS\\NODE1");
    int status = -1;
    const std::string out = RunSatchel("--check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG'", &status, node.DoorDir(),
                                       CheckEnv(node));
    EXPECT_EQ(status, 1) << out;
    // The three files looked for in the node directory cannot be found without it. They are listed
    // as indented "so" lines under the cause and left out of the count, which stays at 1: the
    // sysop has one line to correct, not four.
    EXPECT_EQ(out,
              "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the node directory D:\\BBS\\NODE1: drive D: is not mapped; set "
              "SATCHEL_DRIVE_D (line 6)\n"
              "  so D:\\BBS\\NODE1\\pcboard.sys: the door information file cannot be opened\n"
              "  so D:\\BBS\\NODE1\\USERS.SYS: the door user file cannot be opened\n"
              "  so D:\\BBS\\NODE1\\pcboard.dat: the host configuration file cannot be read\n"
              "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: 1 problem; the node is not ready.\n");
  }
}

}  // namespace
}  // namespace satchel::e2e
