// What a hostile caller keeps in the work directory: files named like the
// commands of the door's batch files, directories where the packet's files
// go, and a packet that unpacks to far more than it weighs. None of it may
// run, stay behind, or fill the disk; the caller's replies still arrive.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

constexpr auto kUploadEnds = std::chrono::seconds(60);
constexpr char kPressEnter[] = "Press (Enter) ";

std::int32_t HighOf(const SampleNode& node, int conference) {
  return hostsim::ReadMessageBaseBack(BasePath(node, conference)).High;
}

// A session from the command prompt: U with sz sending `files` (relative to
// dir, sz's own options first), the door's answer up to the Enter prompt,
// and G.
struct Session {
  explicit Session(const SampleNode& node, std::vector<std::string> env = {}) {
    started = node.StartDoor(caller, std::move(env)) && caller.Expect(kPromptText);
  }
  std::string Upload(const std::string& dir, const std::vector<std::string>& files) {
    caller.TakeOutput();
    if (!caller.Send("U\r") || !caller.Expect(kStartSending)) return "no upload prompt: " + caller.output();
    std::vector<std::string> argv{"sz", "-q"};
    argv.insert(argv.end(), files.begin(), files.end());
    EXPECT_EQ(caller.RunOnCallerSide(argv, dir), 0);
    EXPECT_TRUE(caller.Expect(kPressEnter, kUploadEnds)) << caller.output();
    return caller.output();
  }
  int Goodbye() {
    if (!caller.AnswerEnter(kPromptText) || !caller.Send("G\r")) return -1;
    return caller.WaitExit(kUploadEnds);
  }
  PtyCaller caller;
  bool started = false;
};

// Every name the door's batch files run, as a caller would plant them: a
// batch file that copies the host's user file out, or a program that marks
// that it ran.
TEST(CallerFilesE2e, FilesNamedLikeTheBatchCommandsNeverRunAndTheReplyIsImported) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  CallerDir dir;
  const std::string packet = WriteReplyPacket(dir.path(), {TestReply{}});
  ASSERT_FALSE(packet.empty());
  const std::string ran = node.root() + "/RAN";
  std::vector<std::string> files{"SATDEMO.REP"};
  for (const char* word : {"SCROLL", "Scroll", "scroll", "RZ", "rz", "UNZIP", "unzip", "SZ", "ZIP"}) {
    for (const char* ext : {".BAT", ".bat", ".COM", ".EXE", ".exe", ""}) {
      const std::string name = std::string(word) + ext;
      if (std::string(ext) == ".BAT" || std::string(ext) == ".bat") {
        hostsim::WriteBytes(dir.path() + "/" + name,
                            "COPY C:\\BBS\\MAIN\\USERS C:\\RAN-" + std::string(word) + "\r\n");
      } else {
        hostsim::WriteBytes(dir.path() + "/" + name, "#!/bin/sh\necho " + name + " >> '" + ran + "'\n");
        ASSERT_EQ(::chmod((dir.path() + "/" + name).c_str(), 0755), 0);
      }
      files.push_back(name);
    }
  }
  const std::int32_t high = HighOf(node, kRegisteredConf);

  Session call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(dir.path(), files);
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
  EXPECT_FALSE(std::filesystem::exists(ran)) << ReadFile(ran);
  for (const auto& e : std::filesystem::directory_iterator(node.root()))
    EXPECT_NE(e.path().filename().string().rfind("RAN-", 0), 0u) << e.path() << " was written by a caller's file";
}

// rz makes the directories of a path sent with sz -f: caller A plants
// directories under the names of the packet's message file and of the
// reply file; the next caller still downloads and uploads.
TEST(CallerFilesE2e, DirectoriesPlantedInTheWorkDirectoryAreGoneForTheNextCaller) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  CallerDir dir;
  for (const char* planted : {"MESSAGES.DAT/x", "SATDEMO.MSG/x", "SATDEMO.MSG/deeper/y"})
    hostsim::WriteBytes(dir.path() + "/" + planted, "planted");
  const std::string work = NativeOf(node, sample::kWorkDir);
  const std::string door_info = ReadFile(node.DoorInfo());
  {
    Session a(node);
    ASSERT_TRUE(a.started) << a.caller.output();
    const std::string screen = a.Upload(dir.path(), {"-f", "MESSAGES.DAT/x", "SATDEMO.MSG/x", "SATDEMO.MSG/deeper/y"});
    EXPECT_NE(screen.find(", no packet was received."), std::string::npos) << screen;
    EXPECT_EQ(a.Goodbye(), 0);
  }
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(work, ec)) << "left after logoff";

  // The host brings the next caller in; A's directories are planted again
  // before each of B's commands, as a caller on a node sharing the work
  // directory could.
  hostsim::WriteBytes(node.DoorInfo(), door_info);
  for (const char* planted : {"MESSAGES.DAT/x", "SATDEMO.MSG/x"}) hostsim::WriteBytes(work + "/" + planted, "planted");
  Session b(node);
  ASSERT_TRUE(b.started) << b.caller.output();
  ASSERT_TRUE(b.caller.Send("D\r") && b.caller.Expect(kConfirmPrompt)) << b.caller.output();
  ASSERT_TRUE(b.caller.Send("Y\r") && b.caller.Expect(kTransferPrompt) && b.caller.Send("\r"));
  CallerDir got;
  EXPECT_EQ(ReceiveByZmodem(b.caller, got.path()), 0);
  ASSERT_TRUE(b.caller.Expect(kResendPrompt) && b.caller.Send("N\r")) << b.caller.output();
  ASSERT_TRUE(b.caller.Expect(kPromptText)) << b.caller.output();
  EXPECT_FALSE(FindInDir(got.path(), "SATDEMO.QWK").empty());

  for (const char* planted : {"SATDEMO.MSG/x", "SATDEMO.REP/x"}) hostsim::WriteBytes(work + "/" + planted, "planted");
  CallerDir up;
  ASSERT_FALSE(WriteReplyPacket(up.path(), {TestReply{}}).empty());
  const std::int32_t high = HighOf(node, kRegisteredConf);
  const std::string screen = b.Upload(up.path(), {"SATDEMO.REP"});
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(b.Goodbye(), 0);
  EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
}

}  // namespace
}  // namespace satchel::e2e
