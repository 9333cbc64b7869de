// satchel-mkbbs as a sysop uses it on a node: it never writes over a node
// unasked, it writes the caller's files for each next call, and it adds a
// conference that the door then offers and stores replies in.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "e2e/offline_config_session.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_message_base.h"

namespace satchel::e2e {
namespace {

using MkbbsE2e = NodeTest;

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Mkbbs(const std::string& args, int* status) {
  return RunCommand(std::string(SATCHEL_MKBBS) + " " + args + " 2>&1", status);
}

// satchel --check on the node; its exit status.
int CheckNode(const SampleNode& node, std::string* out) {
  int status = -1;
  *out = RunCommand("cd " + Quoted(node.DoorDir()) + " && SATCHEL_DRIVE_C=" + Quoted(node.root()) + " " +
                        SATCHEL_BINARY + " --check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG' 2>&1",
                    &status);
  return status;
}

TEST_F(MkbbsE2e, ANodeThatIsThereIsLeftAloneUnlessForced) {
  const std::string sample_config = ReadFile(node.ConfigFile());
  hostsim::WriteBytes(node.ConfigFile(), "THE SYSOP'S OWN\r\n");
  const std::string users = ReadFile(node.DoorUser());
  hostsim::WriteBytes(node.DoorUser(), "changed");

  int status = -1;
  std::string out = Mkbbs(Quoted(node.root()), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_EQ(out, "satchel-mkbbs: " + node.root() +
                     " is not empty; it may hold a node you changed (--force writes the sample over it)\n");
  EXPECT_EQ(ReadFile(node.ConfigFile()), "THE SYSOP'S OWN\r\n");
  EXPECT_EQ(ReadFile(node.DoorUser()), "changed");

  // A file where the node would go is not a node to write into either.
  testing::ScratchDir scratch;
  const std::string file = scratch.path() + "/node";
  hostsim::WriteBytes(file, "x");
  out = Mkbbs(Quoted(file), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find(file + " is not empty"), std::string::npos) << out;

  out = Mkbbs("--force " + Quoted(node.root()), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(ReadFile(node.ConfigFile()), sample_config);
  EXPECT_EQ(ReadFile(node.DoorUser()).size(), users.size());

  // An empty directory is written into.
  const std::string empty = scratch.path() + "/empty";
  fs::create_directories(empty);
  out = Mkbbs(Quoted(empty), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(fs::exists(empty + "/BBS/NODE1/PCBOARD.SYS"));
}

TEST_F(MkbbsE2e, ACommandLineNotUnderstoodExitsTwoWithTheUsage) {
  testing::ScratchDir scratch;
  const struct {
    std::string command, usage;
  } cases[] = {
      {SATCHEL_BINARY, "usage: satchel CONFIGPATH\n"},
      {SATCHEL_MKBBS, "usage: satchel-mkbbs "},
      {std::string(SATCHEL_MKBBS) + " --add-conference " + Quoted(scratch.path()), "usage: satchel-mkbbs "},
      {std::string(SATCHEL_MKBBS) + " --caller", "usage: satchel-mkbbs "},
      {std::string(SATCHEL_MKBBS) + " one two", "usage: satchel-mkbbs "},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = RunCommand(c.command + " 2>&1 </dev/null", &status);
    EXPECT_EQ(status, 2) << c.command << "\n" << out;
    EXPECT_EQ(out.rfind(c.usage, 0), 0u) << c.command << "\n" << out;
  }
  int status = -1;
  const std::string out = Mkbbs("--caller " + Quoted(scratch.path()), &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out, "satchel-mkbbs: " + scratch.path() + " holds no node written by satchel-mkbbs\n");
}

// The minute of the day a PCBOARD.SYS says the caller logged on (bytes 57-61).
int LogonMinuteOf(const std::string& door_info) {
  int h = -1, m = -1;
  std::sscanf(door_info.substr(56, 5).c_str(), "%d:%d", &h, &m);
  return h * 60 + m;
}

int MinuteNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 60 + tm.tm_min;
}

// One call that logs off at once; what the caller read.
std::string CallAndLogOff(const SampleNode& node) {
  PtyCaller caller;
  EXPECT_TRUE(node.StartDoor(caller));
  EXPECT_TRUE(caller.Expect(kPromptText)) << caller.output();
  EXPECT_TRUE(caller.Send("G\r"));
  EXPECT_TRUE(caller.Expect("thanks for using")) << caller.output();
  EXPECT_EQ(caller.WaitExit(), 0);
  return Plain(caller.output());
}

TEST_F(MkbbsE2e, CallerWritesTheFilesOfTheNextCallAndKeepsWhatTheDoorStored) {
  EXPECT_LE((MinuteNow() - LogonMinuteOf(ReadFile(node.DoorInfo())) + 1440) % 1440, 1) << "logged on now";

  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    const std::string screen = CallAndLogOff(node);
    EXPECT_NE(screen.find("Welcome, JOHN!"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("(-1 left)"), std::string::npos) << screen;
    // Logged on when the files were written: a minute, two across a turn of the clock.
    EXPECT_TRUE(screen.find("Minutes Used: 1\r\n") != std::string::npos ||
                screen.find("Minutes Used: 2\r\n") != std::string::npos)
        << screen;
    // The door wrote its statistics back; the next call's USERS.SYS has them.
    const std::string stored = ReadFile(node.DoorUser());
    int status = -1;
    const std::string out = Mkbbs("--caller " + Quoted(node.root()), &status);
    ASSERT_EQ(status, 0) << out;
    const std::string next = ReadFile(node.DoorUser());
    const auto app = hostsim::DoorUserLayoutOf(next).app;
    EXPECT_EQ(next.substr(app, hostsim::kAppRecordSize),
              stored.substr(hostsim::DoorUserLayoutOf(stored).app, hostsim::kAppRecordSize));
    EXPECT_EQ(hostsim::ReadDoorUserConferences(next).pointers, hostsim::ReadDoorUserConferences(stored).pointers);
    EXPECT_EQ(ReadFile(node.DoorInfo()).size(), hostsim::kDoorInfoSize);
  }
  // The visits were counted: the times entered (bytes 12-13 of the record) went up by two.
  const std::string users = ReadFile(node.DoorUser());
  const auto app = hostsim::DoorUserLayoutOf(users).app;
  EXPECT_EQ(GetU16(users, app + 11), hostsim::AppRecordDesc{}.TimesEntered + 2);

  // A USERS.SYS the door could not read is the sample caller's again.
  fs::resize_file(node.DoorUser(), 100);
  int status = -1;
  const std::string out = Mkbbs("--caller " + Quoted(node.root()), &status);
  EXPECT_EQ(status, 0) << out;
  std::string check;
  EXPECT_EQ(CheckNode(node, &check), 0) << check;
}

TEST_F(MkbbsE2e, AnAddedConferenceIsCheckedOfferedInThePacketAndTakesAReply) {
  int status = -1;
  std::string out = Mkbbs("--add-conference " + Quoted(node.root()) + " 'Linux Talk'", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, node.root() + ": conference 4 Linux Talk added\n");
  const std::string base = NativeOf(node, "C:\\BBS\\MSGS\\LINUXTAL");
  EXPECT_EQ(hostsim::ReadMessageBaseBack(base).IndexRecords, 0);
  std::string check;
  EXPECT_EQ(CheckNode(node, &check), 0) << check;

  // Refused: a name taken (in any case) and one too long; nothing changes.
  const std::string users = ReadFile(node.DoorUser());
  for (const char* name : {"linux talk", "A name far too long"}) {
    out = Mkbbs("--add-conference " + Quoted(node.root()) + " '" + name + "'", &status);
    EXPECT_EQ(status, 1) << name << ": " << out;
    EXPECT_EQ(ReadFile(node.DoorUser()), users) << name;
  }

  // D: the packet's conference list holds it, for the reader to reply in.
  CallerDir dir;
  const ReceivedPacket packet = DownloadInACall(node, ReadFile(node.DoorInfo()), dir.path());
  EXPECT_NE(packet.control.find("\r\n4\r\nLinux Talk "), std::string::npos) << packet.control;

  // The next call: U with a reply to it.
  ASSERT_EQ((Mkbbs("--caller " + Quoted(node.root()), &status), status), 0);
  const testing::Reply reply = ReplyTo(4, "ALL", "First post", {"The first message of the new conference."});
  const std::string rep = ReplyPacket(dir.path(), {reply});
  ASSERT_FALSE(rep.empty());
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(rep);
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find(Row("Linux Talk", reply)), std::string::npos) << screen;
  const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(base);
  ASSERT_EQ(back.Messages.size(), 1u);
  EXPECT_EQ(back.Messages[0].Subject, "First post");
  EXPECT_EQ(back.Messages[0].Number, 1);
  EXPECT_EQ(BaseProblems(base), "");
  EXPECT_EQ(CheckNode(node, &check), 0) << check;
}

}  // namespace
}  // namespace satchel::e2e
