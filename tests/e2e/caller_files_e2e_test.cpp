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

}  // namespace
}  // namespace satchel::e2e
