// The real door when things go wrong: the caller hangs up at each step of
// a download and of an upload, the door is killed in the middle of an
// import, and the disk fills up while the packet is built. Afterwards every
// base must still read back soundly and take the next message.
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

const std::vector<std::int32_t> kStartPointers = {150, 30, 0, 140};
constexpr auto kEndsSoon = std::chrono::seconds(20);
// The caller's rz may wait out its retries after an upload.
constexpr auto kUploadEnds = std::chrono::seconds(60);

// Every base reads back soundly, takes one more message, and still reads
// back soundly. Empty when so.
std::string BasesProblems(const SampleNode& node) {
  std::string out;
  for (const auto& c : sample::kConferences) {
    const std::string path = BasePath(node, c.Number);
    const std::string before = BaseProblems(path);
    if (!before.empty()) out += std::string(c.Name) + ":\n" + before;
    const std::int32_t high = hostsim::ReadMessageBaseBack(path).High;
    const std::int32_t added = AppendOneMore(path, "After the fault");
    if (added != high + 1)
      out += std::string(c.Name) + ": the next message got number " + std::to_string(added) + ", not " +
             std::to_string(high + 1) + "\n";
    const std::string after = BaseProblems(path);
    if (!after.empty()) out += std::string(c.Name) + " after one more:\n" + after;
  }
  return out;
}

std::int32_t HighOf(const SampleNode& node, int conference) {
  return hostsim::ReadMessageBaseBack(BasePath(node, conference)).High;
}

void AgeSessionFiles(const SampleNode& node) {
  AgeFile(node.DoorUser());
  AgeFile(node.DoorInfo());
}

enum class DownloadStep { Scan, Confirmation, Zmodem };

TEST(FaultsE2e, HangUpAtEachStepOfADownloadKeepsPointersAndBases) {
  struct Case {
    const char* name;
    DownloadStep step;
  };
  for (const Case& c : {Case{"during the scan", DownloadStep::Scan},
                        Case{"at the confirmation", DownloadStep::Confirmation},
                        Case{"during ZMODEM", DownloadStep::Zmodem}}) {
    SCOPED_TRACE(c.name);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    if (c.step == DownloadStep::Scan) {
      // A scan long enough to hang up in: thousands of new messages and a
      // per-packet limit above them.
      WriteBigBase(node, 0, 6000);
      ASSERT_TRUE(ChangeConfigLine(node, "1500", "30000"));
    }
    AgeSessionFiles(node);
    const std::string door_info = ReadFile(node.DoorInfo());
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    ASSERT_TRUE(caller.Expect(kPromptText)) << caller.output();
    ASSERT_TRUE(caller.Send("D\r"));
    switch (c.step) {
      case DownloadStep::Scan:
        // The first row has begun: its conference is being exported.
        ASSERT_TRUE(caller.Expect("Main Board")) << caller.output();
        ::kill(caller.pid(), SIGSTOP);
        caller.HangUp();
        ::kill(caller.pid(), SIGCONT);
        break;
      case DownloadStep::Confirmation:
        ASSERT_TRUE(caller.Expect(kConfirmPrompt)) << caller.output();
        caller.HangUp();
        break;
      case DownloadStep::Zmodem:
        ASSERT_TRUE(caller.Expect(kConfirmPrompt)) << caller.output();
        ASSERT_TRUE(caller.Send("Y\r"));
        ASSERT_TRUE(caller.Expect(kTransferPrompt)) << caller.output();
        ASSERT_TRUE(caller.Send("\r"));
        // The sender's first header: the transfer is under way.
        ASSERT_TRUE(caller.Expect("**\x18" "B00")) << caller.output();
        caller.HangUp();
        break;
    }
    EXPECT_EQ(caller.WaitExit(kEndsSoon), 0);
    EXPECT_EQ(AbnormalEndProblems(node, door_info), "");
    // The caller never had the packet, so its mail is offered again.
    EXPECT_EQ(StoredPointers(node), kStartPointers);
    EXPECT_EQ(BasesProblems(node), "");
  }
}

// The caller's part of an upload up to the end of the caller's sz.
struct Upload {
  Upload(const SampleNode& node, const std::vector<TestReply>& replies) {
    packet = WriteReplyPacket(dir.path(), replies);
    started = !packet.empty() && node.StartDoor(caller) && caller.Expect(kPromptText) &&
              caller.Send("U\r") && caller.Expect(kStartSending);
  }
  int Send() { return caller.RunOnCallerSide({"sz", "-q", packet}, dir.path()); }

  CallerDir dir;
  std::string packet;
  PtyCaller caller;
  bool started = false;
};

// Replies to the two conferences the caller is registered in, each with
// a subject of its own.
std::vector<TestReply> ManyReplies(int count) {
  std::vector<TestReply> replies;
  for (int i = 0; i < count; ++i) {
    TestReply r;
    r.conference = i < count / 2 ? kRegisteredConf : kProgrammingConf;
    r.subject = "Reply " + std::to_string(i);
    replies.push_back(r);
  }
  return replies;
}

// Sizes of the two bases the replies go to.
long long ReplyBasesSize(const SampleNode& node) {
  return FileSize(BasePath(node, kRegisteredConf)) + FileSize(BasePath(node, kProgrammingConf));
}

// Waits until the import has begun and then stalls: the caller reads
// nothing, so the door's table rows fill the line and its writes wait.
bool ImportStalled(const SampleNode& node, long long before) {
  if (!Eventually([&] { return ReplyBasesSize(node) > before; }, 1200)) return false;
  for (long long last = -1; ReplyBasesSize(node) != last;) {
    last = ReplyBasesSize(node);
    std::this_thread::sleep_for(500ms);
  }
  return true;
}

TEST(FaultsE2e, HangUpDuringAnUploadStoresWhatArrivedAndEndsTheSession) {
  constexpr int kReplies = 1200;
  for (bool in_import : {false, true}) {
    SCOPED_TRACE(in_import ? "during the import" : "during the transfer");
    SampleNode node;
    ASSERT_TRUE(node.ok());
    AgeSessionFiles(node);
    const std::string door_info = ReadFile(node.DoorInfo());
    const std::int32_t high1 = HighOf(node, kRegisteredConf), high3 = HighOf(node, kProgrammingConf);
    const long long before = ReplyBasesSize(node);
    Upload upload(node, ManyReplies(kReplies));
    ASSERT_TRUE(upload.started) << upload.caller.output();
    if (in_import) {
      ASSERT_EQ(upload.Send(), 0);
      ASSERT_TRUE(ImportStalled(node, before));
      const long long at_hang_up = ReplyBasesSize(node);
      upload.caller.HangUp();
      EXPECT_EQ(upload.caller.WaitExit(kUploadEnds), 0);
      ASSERT_LT(at_hang_up, ReplyBasesSize(node)) << "the hang-up came after the import";
      // The import goes on without the caller: every reply is stored once.
      EXPECT_EQ(HighOf(node, kRegisteredConf), high1 + kReplies / 2);
      EXPECT_EQ(HighOf(node, kProgrammingConf), high3 + kReplies / 2);
      std::set<std::string> subjects;
      for (int conf : {kRegisteredConf, kProgrammingConf})
        for (const auto& m : hostsim::ReadMessageBaseBack(BasePath(node, conf)).Messages)
          if (m.Subject.rfind("Reply ", 0) == 0) {
            EXPECT_TRUE(subjects.insert(m.Subject).second) << m.Subject;
          }
      EXPECT_EQ(subjects.size(), static_cast<std::size_t>(kReplies));
      EXPECT_NE(ReadFile(node.CallerLog()).find("Messages Uploaded to Satchel: 1200 "), std::string::npos);
    } else {
      // The door's receiver has asked for the file.
      ASSERT_TRUE(upload.caller.Expect("**\x18" "B01")) << upload.caller.output();
      upload.caller.HangUp();
      EXPECT_EQ(upload.caller.WaitExit(kEndsSoon), 0);
      EXPECT_EQ(ReplyBasesSize(node), before);
    }
    EXPECT_EQ(AbnormalEndProblems(node, door_info), "");
    EXPECT_EQ(BasesProblems(node), "");
  }
}

// A kill cannot be caught: what the door had not yet written is lost, but
// the bases must stay sound and count every message they hold.
TEST(FaultsE2e, KillDuringAnImportLeavesSoundBasesThatCountWhatTheyHold) {
  constexpr int kReplies = 1200;
  SampleNode node;
  ASSERT_TRUE(node.ok());
  AgeSessionFiles(node);
  const std::string door_info = ReadFile(node.DoorInfo());
  const std::string log_before = ReadFile(node.CallerLog());
  const std::int32_t high1 = HighOf(node, kRegisteredConf), high3 = HighOf(node, kProgrammingConf);
  const long long before = ReplyBasesSize(node);
  Upload upload(node, ManyReplies(kReplies));
  ASSERT_TRUE(upload.started) << upload.caller.output();
  ASSERT_EQ(upload.Send(), 0);
  ASSERT_TRUE(ImportStalled(node, before));
  ASSERT_EQ(::kill(upload.caller.pid(), SIGKILL), 0);
  EXPECT_EQ(upload.caller.WaitExit(kEndsSoon), 128 + SIGKILL);

  // Each reply is two blocks; all that reached the files are counted.
  const long long stored = (ReplyBasesSize(node) - before) / 256;
  ASSERT_GT(stored, 0);
  ASSERT_LT(stored, kReplies) << "the kill came after the import";
  EXPECT_EQ((HighOf(node, kRegisteredConf) - high1) + (HighOf(node, kProgrammingConf) - high3), stored);
  EXPECT_EQ(BasesProblems(node), "");

  // What a kill loses: the caller's door data, the door information file
  // and the caller-log lines are never written.
  EXPECT_FALSE(WrittenSinceAged(node.DoorUser()));
  EXPECT_EQ(ReadFile(node.DoorInfo()), door_info);
  EXPECT_EQ(ReadFile(node.CallerLog()), log_before);
}

TEST(FaultsE2e, DiskFullWhileBuildingThePacketSendsNothingAndKeepsPointers) {
  // File-size limits under which the packet's message file cannot be
  // written, while the door's own small files still can.
  for (int limit : {1024, 8192}) {
    SCOPED_TRACE(limit);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    PtyCaller caller;
    ASSERT_TRUE(StartDoorOn(node, caller, sample::kConfigPath, node.ScreenDump(),
                            {"prlimit", "--fsize=" + std::to_string(limit)}));
    ASSERT_TRUE(caller.Expect(kPromptText)) << caller.output();
    ASSERT_TRUE(caller.Send("D\r"));
    // A file-size limit is not a full disk: the caller is not told it is,
    // and the sysop reads the cause.
    ASSERT_TRUE(caller.Expect("The packet could not be written; nothing was sent.")) << caller.output();
    ASSERT_TRUE(caller.Expect("Press (Enter) "));
    const std::string log = ReadFile(node.DoorDir() + "/SATCHEL.ERR");
    EXPECT_NE(log.find(": File too large\r\n"), std::string::npos) << log;
    ASSERT_TRUE(caller.AnswerEnter(kPromptText)) << caller.output();
    ASSERT_TRUE(caller.Send("G\r"));
    EXPECT_EQ(caller.WaitExit(kEndsSoon), 0) << "not killed by SIGXFSZ";
    for (const char* step : {kConfirmPrompt, "Transfer Protocol", "Archiving packet"})
      EXPECT_EQ(caller.output().find(step), std::string::npos) << step;
    EXPECT_EQ(StoredPointers(node), kStartPointers);
    EXPECT_EQ(ReadFile(node.CallerLog()).find("Messages Downloaded"), std::string::npos);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(NativeOf(node, sample::kWorkDir), ec));
  }
}

}  // namespace
}  // namespace satchel::e2e
