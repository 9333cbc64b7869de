// The D command for real: the door on a sample node, the caller on a pty
// receiving with rz, the packet unpacked, and the pointers in USERS.SYS.
#include <gtest/gtest.h>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"
#include "e2e/qwk_packet.h"

namespace satchel::e2e {
namespace {

using DownloadE2e = NodeTest;

// Main Board, Registered, Sysop Talk (not the caller's), Programming.
const std::vector<std::int32_t> kStartPointers = {150, 30, 0, 140};
// The same conferences once their new mail has been taken. A pointer moves to the conference's
// high message number, not by the count captured: Main Board goes from 150 to 200 though only 47
// messages are packed. Sysop Talk stays at 0.
const std::vector<std::int32_t> kAllTaken = {200, 40, 0, 160};

// The caller up to the door's command prompt.
struct Call {
  // A constructor cannot use ASSERT, so the outcome is kept in `started`, and a test must check it
  // before typing anything. The prompt is waited for only if the door started.
  explicit Call(const SampleNode& node, std::vector<std::string> env = {}) {
    started = node.StartDoor(caller, std::move(env)) && caller.Expect(kCommandPrompt);
  }
  // Types an answer once the prompt has been shown.
  bool At(const std::string& prompt, const std::string& answer) {
    // The answer is sent only after the prompt has appeared, so a false result can mean that
    // nothing was typed.
    return caller.Expect(prompt) && caller.Send(answer);
  }
  // Enter at "Press (Enter) ", then `next`.
  bool PressEnter(const std::string& next) {
    return caller.Expect("Press (Enter) ") && caller.AnswerEnter(next);
  }
  // Enter at the transfer prompt, then rz on the caller's side.
  int Transfer(const std::string& dir) {
    // -1 means the prompt never came and rz was not run; otherwise the result is the receiver's
    // exit status, 0 for a completed file.
    if (!At(kTransferPrompt, "\r")) return -1;
    return ReceiveByZmodem(caller, dir);
  }
  // Enter at the transfer prompt, then the caller cancels at the sender's
  // first header and is asked about a re-send.
  bool CancelTransfer() {
    // The literal is split because a hex escape takes in every hex digit after it: unsplit,
    // \x18B00 would be read as one escape too large for a char. The ten CAN characters exceed the
    // five in a row that abort ZMODEM. On success the re-send question has already been waited
    // for, so tests answer it with a plain Send instead of At.
    return At(kTransferPrompt, "\r") && caller.Expect("**\x18" "B00") &&
           caller.Send(std::string(10, '\x18') + std::string(10, '\b')) && caller.Expect(kResendPrompt);
  }
  // G at the command prompt; the door's exit status.
  int Goodbye() {
    // Waits for the command prompt itself, so tests that have already waited for it through
    // PressEnter send G directly. -1 stands for a prompt that never came, which keeps it apart
    // from a normal exit with 0.
    if (!At(kCommandPrompt, "G\r")) return -1;
    return caller.WaitExit();
  }

  PtyCaller caller;
  bool started = false;
};

// Two calls on one node: the first takes the mail and the second must find none, which shows that
// the door reads back the pointers it stored.
TEST_F(DownloadE2e, PacketArrivesByZmodemAndGoodbyeStoresTheNewPointers) {
  CallerDir dir;
  // The host writes the door information file afresh for every call.
  const std::string door_info = ReadFile(node.DoorInfo());
  {
    // The inner scope ends the first call, its pty included, before the same node is used for the
    // second.
    Call call(node);
    ASSERT_TRUE(call.started) << call.caller.output();
    ASSERT_TRUE(call.caller.Send("D\r"));
    ASSERT_TRUE(call.caller.Expect(kConfirmPrompt)) << call.caller.output();
    // The rows of the three conferences with new mail, in their colours.
    const std::string rows =
        "\x1B[1;31m    0  \x1B[1;32mMain Board                 \x1B[1;36m   200  \x1B[1;35m   150  "
        "\x1B[1;37m     5  \x1B[1;34m    47\r\n"
        "\x1B[1;31m    1  \x1B[1;32mRegistered                 \x1B[1;36m    40  \x1B[1;35m    30  "
        "\x1B[1;37m     0  \x1B[1;34m    10\r\n"
        "\x1B[1;31m    3  \x1B[1;32mProgramming                \x1B[1;36m   160  \x1B[1;35m   140  "
        "\x1B[1;37m     0  \x1B[1;34m    20\r\n";
    // The coloured rows are compared as one string, so their order and column widths count too.
    // The third column holds the pointers expected after the download, the fourth those before it,
    // and the last adds up to the total: 47 + 10 + 20 = 77.
    EXPECT_NE(call.caller.output().find(rows), std::string::npos) << call.caller.output();
    EXPECT_NE(call.caller.output().find("Total Messages Captured: 77\r\n"), std::string::npos);
    ASSERT_TRUE(call.caller.Send("Y\r"));
    EXPECT_EQ(call.Transfer(dir.path()), 0);
    ASSERT_TRUE(call.At(kResendPrompt, "N\r")) << call.caller.output();
    EXPECT_EQ(call.Goodbye(), 0) << call.caller.output();
  }
  const std::string packet = FindInDir(dir.path(), "SATDEMO.QWK");
  ASSERT_FALSE(packet.empty());
  const std::vector<std::string> names = UnpackPacket(packet, dir.path());
  for (const char* name : {"control.dat", "messages.dat", "000.ndx", "001.ndx", "003.ndx", "personal.ndx"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Sysop Talk is closed to this caller, so the packet must not hold even an index for it.
  EXPECT_EQ(std::find(names.begin(), names.end(), "002.ndx"), names.end());
  EXPECT_EQ(StoredPointers(node), kAllTaken);

  // The temporary stream is closed at the end of this statement, so the restored file is complete
  // on disk before the next door starts.
  std::ofstream(node.DoorInfo(), std::ios::binary | std::ios::trunc) << door_info;
  Call next(node);
  ASSERT_TRUE(next.started) << next.caller.output();
  ASSERT_TRUE(next.caller.Send("D\r"));
  ASSERT_TRUE(next.caller.Expect("Total Messages Captured: 0\r\n")) << next.caller.output();
  ASSERT_TRUE(next.PressEnter(kCommandPrompt));
  // With nothing captured the door must go back to the command prompt without offering a packet.
  EXPECT_EQ(next.caller.output().find(kConfirmPrompt), std::string::npos);
  ASSERT_TRUE(next.caller.Send("G\r"));
  EXPECT_EQ(next.caller.WaitExit(), 0);
  EXPECT_EQ(StoredPointers(node), kAllTaken);
}

TEST_F(DownloadE2e, OnlyAnExactNRefusesThePacket) {
  struct Case {
    std::string answer;
    std::vector<std::int32_t> stored;
  };
  // `stored` also selects the path: the case that expects kAllTaken goes through the transfer, the
  // other returns straight to the command prompt. "NO" therefore counts as consent.
  for (const Case& c : {Case{"N", kStartPointers}, Case{"NO", kAllTaken}}) {
    SCOPED_TRACE(c.answer);
    // Hides the fixture's node on purpose of isolation: each answer needs a node whose pointers
    // still stand at their starting values.
    SampleNode node;
    ASSERT_TRUE(node.ok());
    CallerDir dir;
    Call call(node);
    ASSERT_TRUE(call.started) << call.caller.output();
    ASSERT_TRUE(call.caller.Send("D\r"));
    ASSERT_TRUE(call.At(kConfirmPrompt, c.answer + "\r"));
    if (c.stored == kAllTaken) {
      EXPECT_EQ(call.Transfer(dir.path()), 0);
      ASSERT_TRUE(call.At(kResendPrompt, "N\r"));
    }
    EXPECT_EQ(call.Goodbye(), 0) << call.caller.output();
    EXPECT_EQ(call.caller.output().find("Transfer Protocol") != std::string::npos, c.stored == kAllTaken);
    EXPECT_EQ(StoredPointers(node), c.stored);
  }
}

// DG skips the confirm, transfer and re-send prompts, so the receiver is started directly;
// Transfer would wait for a prompt that never comes. No G is sent either: the door must exit by
// itself.
TEST_F(DownloadE2e, DgLogsOffAfterTheTransferWithoutAsking) {
  CallerDir dir;
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("DG\r"));
  ASSERT_TRUE(call.caller.Expect("Estimated D/L Time:")) << call.caller.output();
  EXPECT_EQ(ReceiveByZmodem(call.caller, dir.path()), 0);
  EXPECT_EQ(call.caller.WaitExit(), 0) << call.caller.output();
  for (const char* asked : {kConfirmPrompt, kTransferPrompt, kResendPrompt})
    EXPECT_EQ(call.caller.output().find(asked), std::string::npos) << asked;
  EXPECT_FALSE(FindInDir(dir.path(), "SATDEMO.QWK").empty());
  EXPECT_EQ(StoredPointers(node), kAllTaken);
}

TEST_F(DownloadE2e, DgWithNothingNewStaysAtThePrompt) {
  // Must be written before the door starts. These values equal the high message numbers, so no
  // conference has new mail.
  StorePointers(node, {200, 40, 0, 160});
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("DG\r"));
  ASSERT_TRUE(call.caller.Expect("Total Messages Captured: 0\r\n")) << call.caller.output();
  ASSERT_TRUE(call.PressEnter(kCommandPrompt)) << call.caller.output();
  EXPECT_EQ(call.caller.output().find("thanks for using"), std::string::npos);
  ASSERT_TRUE(call.caller.Send("G\r"));
  EXPECT_EQ(call.caller.WaitExit(), 0);
}

// CancelTransfer ends at the re-send question, and N there leads back to the command prompt that
// Goodbye waits for.
TEST_F(DownloadE2e, CallerCancelsTheReceiveAndDeclinesTheResend) {
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.At(kConfirmPrompt, "Y\r"));
  ASSERT_TRUE(call.CancelTransfer()) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("N\r"));
  EXPECT_EQ(call.Goodbye(), 0) << call.caller.output();
  // The caller never got the mail, so it is offered again.
  EXPECT_EQ(StoredPointers(node), kStartPointers);
}

// Main Board's 47 messages leave room for 3 of Registered's 10 under a limit of 50, so that
// pointer stops at 30 + 3 = 33 and Programming is never reached.
TEST_F(DownloadE2e, MaxMessagesStopsTheScanInsideAConference) {
  // The limit for 14400 bps, the sample's connect rate.
  ASSERT_TRUE(ChangeConfigLine(node, "1500", "50"));
  CallerDir dir;
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.caller.Expect(kConfirmPrompt)) << call.caller.output();
  EXPECT_NE(call.caller.output().find("\x1B[1;37m     0  \x1B[1;34m     3\r\n"), std::string::npos)
      << call.caller.output();
  EXPECT_EQ(call.caller.output().find("Programming"), std::string::npos);
  ASSERT_TRUE(call.caller.Send("Y\r"));
  EXPECT_EQ(call.Transfer(dir.path()), 0);
  ASSERT_TRUE(call.At(kResendPrompt, "N\r")) << call.caller.output();
  EXPECT_EQ(call.Goodbye(), 0);
  // 47 from the Main Board and 3 from Registered; Programming keeps its pointer.
  EXPECT_EQ(StoredPointers(node), (std::vector<std::int32_t>{200, 33, 0, 140}));
}

TEST_F(DownloadE2e, ArchiverThatWritesNothingStillOffersTheTransfer) {
  // The command `true` succeeds without creating a file, so the archiver reports no error and yet
  // there is no packet. The door then shows a size of -1 and a time of zero.
  ASSERT_TRUE(ChangeConfigLine(node, "zip -q -j", "true"));
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.At(kConfirmPrompt, "Y\r"));
  ASSERT_TRUE(call.caller.Expect("Packet File Size  :\x1B[1;33m-1 Bytes\r\n"
                                 "\x1B[1;32mEstimated D/L Time:\x1B[1;33m 0 minutes, 0 seconds\r\n"))
      << call.caller.output();
  ASSERT_TRUE(call.At(kTransferPrompt, "A\r"));
  EXPECT_EQ(call.Goodbye(), 0);
  // Leaving with A at the transfer prompt delivers nothing, so the pointers must not move.
  EXPECT_EQ(StoredPointers(node), kStartPointers);
}

// Call is not used here: the pty has to exist before its path can be put into the door's
// environment, while Call takes the environment before its own pty is made. StartDoor drops its
// default SATCHEL_CONSOLE=none in favour of the value given.
TEST_F(DownloadE2e, LocalSessionCopiesThePacketToThePathGiven) {
  struct Case {
    const char* name;
    bool typed;  // a path typed at the prompt; else Enter for the configured one
  };
  for (const Case& c : {Case{"Enter", false}, Case{"typed", true}}) {
    SCOPED_TRACE(c.name);
    SampleNode node("--local");
    ASSERT_TRUE(node.ok());
    CallerDir elsewhere;
    PtyCaller console;
    // The sysop's own terminal is the keyboard and screen of a local session.
    ASSERT_TRUE(node.StartDoor(console, {"SATCHEL_CONSOLE=" + console.slave_path(), "TERM=xterm"}));
    ASSERT_TRUE(console.Expect("Command?")) << console.output();
    ASSERT_TRUE(console.Send("D\r"));
    ASSERT_TRUE(console.Expect("packet?")) << console.output();
    ASSERT_TRUE(console.Send("Y\r"));
    ASSERT_TRUE(console.Expect("(ENTER)='C:\\DOWNLOAD'")) << console.output();
    // Without a typed path this sends a bare Enter, which accepts the directory shown in the
    // prompt.
    ASSERT_TRUE(console.Send((c.typed ? elsewhere.path() : "") + "\r"));
    ASSERT_TRUE(console.Expect("(Enter)")) << console.output();
    ASSERT_TRUE(console.Send("\r"));
    ASSERT_TRUE(console.Expect("Command?"));
    ASSERT_TRUE(console.Send("G\r"));
    EXPECT_EQ(console.WaitExit(), 0);

    // Drive C is mapped to the node's root, so C:\DOWNLOAD is a directory directly under it; the
    // lookup ignores case.
    const std::string target = c.typed ? elsewhere.path() : FindInDir(node.root(), "DOWNLOAD");
    const std::string packet = FindInDir(target, "SATDEMO.QWK");
    ASSERT_FALSE(packet.empty()) << target;
    EXPECT_FALSE(UnpackPacket(packet, elsewhere.path()).empty());
    EXPECT_EQ(StoredPointers(node), kAllTaken);
  }
}

// Answering Y to the re-send question brings back the transfer prompt, which is why CancelTransfer
// can be used for the second sending.
TEST_F(DownloadE2e, ACancelledResendKeepsTheDeliveredPacketsPointers) {
  CallerDir dir;
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.At(kConfirmPrompt, "Y\r"));
  ASSERT_EQ(call.Transfer(dir.path()), 0);
  ASSERT_FALSE(FindInDir(dir.path(), "SATDEMO.QWK").empty());
  ASSERT_TRUE(call.At(kResendPrompt, "Y\r")) << call.caller.output();
  // The second sending: the caller cancels it.
  ASSERT_TRUE(call.CancelTransfer()) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("N\r"));
  EXPECT_EQ(call.Goodbye(), 0) << call.caller.output();
  // The first sending got through: the same mail is not sent again.
  EXPECT_EQ(StoredPointers(node), kAllTaken);
}

// Comments to the sysop (status "~", and "`" once read) are private mail.
TEST_F(DownloadE2e, CommentsToTheSysopReachOnlyTheirAddressee) {
  struct Comment {
    std::int32_t number;
    char status;
    const char* to;
    const char* from;
    bool exported;
  };
  // The numbers lie above the caller's Main Board pointer of 150 and below the high of 200, so
  // each comment counts as new mail and only its addressee decides whether it is exported.
  const Comment comments[] = {
      {161, '~', sample::kSysopName, sample::kOtherUser1, false},
      {162, '`', sample::kSysopName, sample::kOtherUser2, false},
      {163, '~', sample::kCallerName, sample::kSysopName, true},
  };
  hostsim::SimBase board;
  board.LowMessage = sample::kConferences[0].Low;
  board.Messages = sample::SampleMessages(0);
  for (const Comment& c : comments) {
    // Messages are stored in number order from LowMessage, so the difference is the index. Only
    // status, names and subject change; the rest of the sample message stays.
    hostsim::SimMessage& m = board.Messages[static_cast<std::size_t>(c.number - board.LowMessage)];
    m.Status = c.status;
    m.To = c.to;
    m.From = c.from;
    m.Subject = "Comment " + std::to_string(c.number);
  }
  // The base is written before the call starts, so the door scans the altered messages.
  hostsim::WriteMessageBase(BasePath(node, 0), board);

  CallerDir dir;
  Call call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.At(kConfirmPrompt, "Y\r"));
  ASSERT_EQ(call.Transfer(dir.path()), 0);
  ASSERT_TRUE(call.At(kResendPrompt, "N\r")) << call.caller.output();
  EXPECT_EQ(call.Goodbye(), 0);

  const std::string packet = FindInDir(dir.path(), "SATDEMO.QWK");
  ASSERT_FALSE(packet.empty());
  ASSERT_FALSE(UnpackPacket(packet, dir.path()).empty());
  const std::vector<PacketMessage> messages =
      ReadMessagesDat(ReadFile(FindInDir(dir.path() + "/packet", "MESSAGES.DAT")));
  const std::vector<std::int32_t> personal =
      ReadIndexBlocks(ReadFile(FindInDir(dir.path() + "/packet", "PERSONAL.NDX")));
  for (const Comment& c : comments) {
    SCOPED_TRACE("message " + std::to_string(c.number));
    // Message numbers are counted per conference, so the number alone would not identify a
    // message.
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const PacketMessage& m) {
      return m.conference == 0 && m.number == c.number;
    });
    // Being fatal, this check also guards the lines below: past the `continue`, `found` points at
    // a real message.
    ASSERT_EQ(found != messages.end(), c.exported);
    if (!c.exported) continue;
    EXPECT_EQ(found->status, c.status);
    // PERSONAL.NDX refers to messages by their block in MESSAGES.DAT, not by number, so the block
    // is what is looked up.
    EXPECT_NE(std::find(personal.begin(), personal.end(), found->block), personal.end()) << "not in PERSONAL.NDX";
  }
}

}  // namespace
}  // namespace satchel::e2e
