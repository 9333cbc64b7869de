// The work directory as the fence around what callers send, on the real
// door: a work directory that is gone, one that holds the door's or the
// host's files, one shared by two nodes, a set-id file a caller sends, and
// --check on a post-transfer batch that calls itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"
#include "e2e/upload_session.h"

namespace satchel::e2e {
namespace {

using WorkDirectoryE2e = NodeTest;

namespace fs = std::filesystem;

constexpr char kNotAvailable[] = "Satchel is not available right now; returning you to the BBS.\r\n";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Every file under root with its bytes and mode; the door's error log and
// the screen dump are left out, as the door writes them whatever happens.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name == "SATCHEL.ERR" || name.rfind("screen", 0) == 0) continue;
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    files[e.path().string()] = std::to_string(st.st_mode) + ":" + (e.is_regular_file() ? ReadFile(e.path()) : "");
  }
  return files;
}

// From the command prompt: D, the packet received with rz into dir, no
// re-send, G. The door's exit status; -1 when a step did not come.
int DownloadAndGoodbye(PtyCaller& caller, const std::string& dir) {
  if (!caller.Send("D\r") || !caller.Expect(kConfirmPrompt) || !caller.Send("Y\r") ||
      !caller.Expect(kTransferPrompt) || !caller.Send("\r") || ReceiveByZmodem(caller, dir) != 0 ||
      !caller.Expect(kResendPrompt) || !caller.Send("N\r") || !caller.Expect(kCommandPrompt) ||
      !caller.Send("G\r"))
    return -1;
  return caller.WaitExit();
}

std::string ErrorLog(const SampleNode& node) { return ReadFile(node.DoorDir() + "/SATCHEL.ERR"); }

// satchel --check on the sample's configuration in the door's directory;
// its output, stdout and stderr together.
std::string Check(const SampleNode& node, int* status, const std::string& env = "") {
  return RunCommand("cd " + Quoted(node.DoorDir()) + " && env -u SATCHEL_DRIVE_D SATCHEL_DRIVE_C=" +
                        Quoted(node.root()) + " " + env + " timeout 20 " + SATCHEL_BINARY +
                        " --check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG' 2>&1",
                    status);
}

// A caller's files named like the door's own, which rz -y would overwrite
// in the door's directory: a protocol list whose send command marks that it
// ran, and a menu.
std::vector<std::string> HostileFiles(const CallerDir& dir, const std::string& marker) {
  dir.Write("PROTOCOL.LST", "1\r\nZ0 Zmodem\r\ntouch " + marker + "\r\nrz -q -y\r\n");
  dir.Write("SATCHEL.MEN", "a caller's menu\r\n");
  return {"PROTOCOL.LST", "SATCHEL.MEN"};
}

// Line 7 naming a directory that is gone: start-up stops before a caller
// is on. Removed during a call: the upload runs no receiver and the door's
// and node's files stay as they were, so the next caller's D sends the
// packet with the sysop's protocol, not with anything the first one sent.
TEST_F(WorkDirectoryE2e, AWorkDirectoryThatIsGoneStopsStartUpOrTheTransferAndNothingLandsElsewhere) {
  const std::string work = node.NodeDir() + "/WORK";
  const std::string marker = node.root() + "/RAN";
  fs::remove_all(work);
  {
    const auto before = Snapshot(node.root());
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    EXPECT_EQ(caller.WaitExit(), 1);
    const std::string& out = caller.output();
    EXPECT_NE(out.find(kNotAvailable), std::string::npos) << out;
    const std::string log = ErrorLog(node);
    EXPECT_NE(log.find("the work directory C:\\BBS\\NODE1\\WORK does not exist"), std::string::npos) << log;
    EXPECT_NE(log.find("(line 7)"), std::string::npos) << log;
    EXPECT_EQ(Snapshot(node.root()), before);
  }

  fs::create_directories(work);
  fs::remove(node.DoorDir() + "/SATCHEL.ERR");
  const std::string door_info = ReadFile(node.DoorInfo());
  CallerDir dir;
  const std::vector<std::string> files = HostileFiles(dir, marker);
  {
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    ASSERT_TRUE(caller.Expect(kCommandPrompt)) << caller.output();
    fs::remove_all(work);  // while the caller is on
    const auto before = Snapshot(node.root());
    ASSERT_TRUE(caller.Send("U\r"));
    ASSERT_TRUE(caller.Expect(kStartSending)) << caller.output();
    std::vector<std::string> argv{"sz", "-q"};
    argv.insert(argv.end(), files.begin(), files.end());
    // Nothing receives: the sender is stopped after a while (it may read
    // what the door says meanwhile).
    caller.RunOnCallerSide(argv, dir.path(), std::chrono::milliseconds(4000));
    EXPECT_EQ(Snapshot(node.root()), before);
    const std::string log = ErrorLog(node);
    EXPECT_NE(log.find("the work directory C:\\BBS\\NODE1\\WORK does not exist"), std::string::npos) << log;
    EXPECT_NE(log.find("the transfer ran nothing"), std::string::npos) << log;
    caller.HangUp();
    EXPECT_NE(caller.WaitExit(), -1);
  }

  // The sysop puts the directory back; the next caller downloads.
  fs::create_directories(work);
  hostsim::WriteBytes(node.DoorInfo(), door_info);  // as the BBS writes it for the next call
  PtyCaller next;
  ASSERT_TRUE(node.StartDoor(next));
  ASSERT_TRUE(next.Expect(kCommandPrompt)) << next.output();
  CallerDir received;
  EXPECT_EQ(DownloadAndGoodbye(next, received.path()), 0) << next.output();
  EXPECT_FALSE(FindInDir(received.path(), "SATDEMO.QWK").empty());
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_NE(ReadFile(node.DoorDir() + "/PROTOCOL.LST"), ReadFile(dir.path() + "/PROTOCOL.LST"));
}

// Every session empties the work directory: one that is, or holds, the
// door's or the host's files is refused at start-up and by --check, and
// every file is still there. One inside the door's directory, or a drive of
// its own, is fine.
TEST_F(WorkDirectoryE2e, AWorkDirectoryThatHoldsTheDoorsOrTheHostsFilesIsRefused) {
  struct Case {
    const char* line7;
    const char* named;  // what the refusal names first
  };
  const Case refused[] = {
      {"C:\\BBS\\NODE1", "is the node directory C:\\BBS\\NODE1"},
      {"C:\\BBS", "holds"},  // the host's own directory, all bases and user files
      {"C:\\", "holds the door's directory"},
      {"C:\\DOORS\\SATCHEL", "is the door's directory"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.line7);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    SetLine(node.ConfigFile(), 7, c.line7);
    const auto before = Snapshot(node.root());

    int status = -1;
    const std::string out = Check(node, &status);
    EXPECT_EQ(status, 1) << out;
    const std::string problem = std::string("C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the work directory ") + c.line7 + " " +
                                c.named;
    EXPECT_EQ(out.rfind(problem, 0), 0u) << out;
    EXPECT_NE(out.find("which emptying it would delete: give the door a directory of its own (line 7)\n"),
              std::string::npos)
        << out;

    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    EXPECT_EQ(caller.WaitExit(), 1);
    EXPECT_NE(caller.output().find(kNotAvailable), std::string::npos) << caller.output();
    EXPECT_EQ(caller.output().find("Command? "), std::string::npos);
    const std::string log = ErrorLog(node);
    EXPECT_NE(log.find(problem), std::string::npos) << log;
    EXPECT_EQ(Snapshot(node.root()), before);
  }

  SampleNode node;
  ASSERT_TRUE(node.ok());
  const std::string own_drive = node.root() + "-drive-d";
  fs::create_directories(own_drive);
  struct Fine {
    const char* line7;
    std::string env;
  };
  const Fine fine[] = {{"C:\\DOORS\\SATCHEL\\WORK", ""}, {"D:\\", "SATCHEL_DRIVE_D=" + own_drive}};
  fs::create_directories(node.DoorDir() + "/WORK");
  for (const Fine& f : fine) {
    SCOPED_TRACE(f.line7);
    SetLine(node.ConfigFile(), 7, f.line7);
    int status = -1;
    const std::string out = Check(node, &status, f.env);
    EXPECT_EQ(status, 0) << out;
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller, f.env.empty() ? std::vector<std::string>{} : std::vector{f.env}));
    ASSERT_TRUE(caller.Expect(kCommandPrompt)) << caller.output();
    ASSERT_TRUE(caller.Send("G\r"));
    EXPECT_EQ(caller.WaitExit(), 0);
  }
  EXPECT_TRUE(fs::exists(node.DoorDir() + "/PROTOCOL.LST"));
  fs::remove_all(own_drive);
}

// Node 2's configuration kept node 1's line 7: while node 1's caller is on,
// node 2's door stops at start-up and says why; the directory is free again
// once node 1's caller has gone.
TEST_F(WorkDirectoryE2e, TwoNodesWithOneWorkDirectoryNeverShareIt) {
  const std::string config2 = AddNode(node, 2);
  SetLine(node.DoorDir() + "/SAT2.CFG", 7, sample::kWorkDir);
  const std::string sys2 = NodeDirOf(node, 2) + "/PCBOARD.SYS";
  const std::string sys2_before = ReadFile(sys2);

  PtyCaller john;
  ASSERT_TRUE(node.StartDoor(john));
  ASSERT_TRUE(john.Expect(kCommandPrompt)) << john.output();

  PtyCaller mary;
  ASSERT_TRUE(StartDoorOn(node, mary, config2, node.root() + "/screen2.txt"));
  EXPECT_EQ(mary.WaitExit(), 1);
  EXPECT_NE(mary.output().find(kNotAvailable), std::string::npos) << mary.output();
  EXPECT_EQ(mary.output().find("Command? "), std::string::npos) << mary.output();
  const std::string log = ErrorLog(node);
  EXPECT_NE(log.find("C:\\DOORS\\SATCHEL\\SAT2.CFG: work directory in use by another node: C:\\BBS\\NODE1\\WORK"),
            std::string::npos)
      << log;
  EXPECT_EQ(ReadFile(sys2), sys2_before);

  // John's download is his own.
  CallerDir got;
  EXPECT_EQ(DownloadAndGoodbye(john, got.path()), 0) << john.output();
  EXPECT_FALSE(FindInDir(got.path(), "SATDEMO.QWK").empty());

  PtyCaller later;
  ASSERT_TRUE(StartDoorOn(node, later, config2, node.root() + "/screen2.txt"));
  ASSERT_TRUE(later.Expect(kCommandPrompt)) << later.output();
  ASSERT_TRUE(later.Send("G\r"));
  EXPECT_EQ(later.WaitExit(), 0);
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0177777;
}

// A copy of `id` sent with mode 6755 beside the reply packet: while the
// caller is still on, nothing in the work directory can be run or read by
// another user, and the directory itself is the door user's alone.
TEST_F(WorkDirectoryE2e, ASetIdFileTheCallerSendsIsPrivateWhileTheCallerIsStillOn) {
  CallerDir dir;
  const std::string packet = WriteReplyPacket(dir.path(), {TestReply{}});
  ASSERT_FALSE(packet.empty());
  fs::copy_file("/usr/bin/id", dir.path() + "/tool");
  ASSERT_EQ(::chmod((dir.path() + "/tool").c_str(), 06755), 0);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  call.caller.TakeOutput();
  ASSERT_TRUE(call.caller.Send("U\r"));
  ASSERT_TRUE(call.caller.Expect(kStartSending));
  ASSERT_EQ(call.caller.RunOnCallerSide({"sz", "-q", "SATDEMO.REP", "tool"}, dir.path()), 0);
  ASSERT_TRUE(call.caller.Expect(kEnterPrompt, kImportDone)) << call.caller.output();
  EXPECT_NE(Plain(call.caller.output()).find("A total of 1 messages have been imported."), std::string::npos)
      << call.caller.output();

  const std::string work = node.NodeDir() + "/WORK";
  EXPECT_EQ(ModeOf(work), 0700u);
  ASSERT_TRUE(fs::exists(work + "/tool"));
  for (const auto& e : fs::recursive_directory_iterator(work))
    EXPECT_EQ(ModeOf(e.path().string()), e.is_directory() ? 0700u : 0600u) << e.path();
  EXPECT_EQ(call.Goodbye(), 0);
}

// A post-transfer batch whose thirty lines each call it again: --check
// reads it once (walking every call would take longer than the universe
// has), and shows a value with escape sequences as text.
TEST_F(WorkDirectoryE2e, CheckFollowsASelfCallingBatchOnceAndShowsControlCharacters) {
  std::string batch;
  for (int i = 0; i < 30; ++i) batch += "C:\\DOORS\\SATCHEL\\POST.BAT\r\n";
  hostsim::WriteBytes(node.DoorDir() + "/POST.BAT", batch);
  SetLine(node.ConfigFile(), 9, "C:\\DOORS\\SATCHEL\\POST.BAT");
  SetLine(node.ConfigFile(), 16, "C:\\BBS\\GEN\\\x1B[2J\x1B]0;owned\x07NEWS");

  int status = -1;
  const std::string out = Check(node, &status);
  EXPECT_EQ(status, 1) << out;  // 124: stopped by timeout, still walking
  EXPECT_EQ(out,
            "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the news file C:\\BBS\\GEN\\^[[2J^[]0;owned^GNEWS does not exist: no "
            "file " +
                node.root() + "/BBS/GEN/^[[2J^[]0;owned^GNEWS (line 16)\n"
                              "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: 1 problem; the node is not ready.\n");
}

}  // namespace
}  // namespace satchel::e2e
