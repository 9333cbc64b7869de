// A caller at 80 columns: every line of an upload full of refusals and
// offline-configuration results fits in 79 columns, the replies not stored
// are listed again after the total, a caller without ANSI gets no escape
// sequence, a page length of 0 never pauses, the message limit names what
// it left, the conference screen refuses a word it cannot use, a declined
// re-send and a packet under another name say what happens, and a stalled
// transfer gets nothing of the door's into its stream.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "e2e/caller_screen.h"
#include "e2e/download_session.h"
#include "e2e/node_fixture.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_message_base.h"

namespace satchel::e2e {
namespace {

using ColumnsE2e = NodeTest;

using testing::Reply;

constexpr std::size_t kDoorInfoAnsiAt = 128;     // PCBOARD.SYS: the ANSI byte
constexpr char kMorePrompt[] = "More Y,n, (D)=Don't Stop? ";
constexpr char kMenuPrompt[] = "<ENTER> to Return to Main? ";
constexpr char kScreenPrompt[] = "(ENTER) = Next Screen? ";

void PatchByte(const std::string& path, std::size_t at, char value) {
  std::string image = ReadFile(path);
  ASSERT_GT(image.size(), at);
  image[at] = value;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
}

Reply Command(const std::string& conference, const std::string& subject, std::vector<std::string> lines = {""}) {
  return testing::ReplyTo(conference, "SATCHEL", subject, std::move(lines));
}

// Another node holds a base for as long as the object lives.
class HeldBase {
 public:
  explicit HeldBase(const std::string& path) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    holder_ = fork();
    if (holder_ == 0) {
      platform::RealClock clock;
      const auto held = LockMessageBaseAt(clock, path);
      char c = held ? 'y' : 'n';
      (void)!write(ready_[1], &c, 1);
      (void)!read(release_[0], &c, 1);
      _exit(0);
    }
    char c = 0;
    held_ = holder_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'y';
  }
  ~HeldBase() {
    if (holder_ <= 0) return;
    (void)!write(release_[1], "x", 1);
    waitpid(holder_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t holder_ = -1;
  bool held_ = false;
};

// One upload that meets every refusal the import makes of a reply on a
// real node, and every offline-configuration result: no line the caller
// reads reaches the 80th column, and each reason is there whole.
TEST_F(ColumnsE2e, AnUploadOfEveryRefusalAndEveryOfflineResultFitsIn79Columns) {
  // The table comes without pauses here: it is about its lines' width.
  SetPageLength(node, 0);
  // Programming damaged (Low above High), Registered full, Main Board held.
  std::vector<hostsim::SimMessage> messages = sample::SampleMessages(kProgrammingConf);
  hostsim::SimBase damaged;
  damaged.Messages = messages;
  damaged.LowMessage = messages.front().Number;
  damaged.HighMessage = messages.front().Number - 5;
  hostsim::WriteMessageBase(BasePath(node, kProgrammingConf), damaged);
  hostsim::SimBase full;
  full.LowMessage = 1;
  full.HighMessage = 32767;
  hostsim::WriteMessageBase(BasePath(node, kRegisteredConf), full);

  CallerDir dir;
  const std::vector<Reply> replies = {
      ReplyTo(kProgrammingConf, "ALL", "Into the damage", {"No."}),
      ReplyTo(kRegisteredConf, "ALL", "No room", {"No."}),
      ReplyTo(2, "ALL", "Not my conference", {"No."}),
      ReplyTo(7, "ALL", "Nowhere", {"No."}),
      ReplyTo(kProgrammingConf, "ALL", "A long listing", std::vector<std::string>(255, std::string(127, '#'))),
      ReplyTo(0, "A VERY LONG ADDRESSEE NAME", "A subject of 25 characte", {"Held."}),
      Command("3", "ADD"),
      Command("1", "DROP"),
      Command("0", "RESET", {"180"}),
      Command("0", "SUBSCRIBE"),
      Command("2", "ADD"),
      Command("4", "ADD"),
      Command("x", "DROP"),
      Command("3", "RESET", {"abc"}),
      Command("3", "RESET", {"-5"}),
  };
  const std::string packet = dir.path() + "/SATDEMO.REP";
  ASSERT_TRUE(testing::ZipPacket(packet,
                                 {{"SATDEMO.MSG", testing::ReplyFileBytes(replies)},
                                  {"TODOOR.EXT", "AREA 1 D\r\nAREA 3 a\r\nAREA 0 p\r\nAREA 2 a\r\nAREA 9 a\r\n"
                                                 "AREA q a\r\n"}},
                                 dir.path() + "/build"));
  HeldBase held(BasePath(node, 0));
  ASSERT_TRUE(held.held());

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.Send(packet)) << call.caller.output();
  ASSERT_TRUE(call.caller.Expect(kEnterPrompt, kImportDone)) << call.caller.output();
  const std::string output = call.caller.output();
  EXPECT_EQ(call.Goodbye(), 0);

  const CallerScreen screen(output);
  EXPECT_LE(screen.Widest(), 79u) << screen.WidestLine();
  const std::string plain = Plain(output);
  for (const char* text : {
           "not stored: base damaged", "not stored: base full", "not stored: you may not post in this conference",
           "not stored: conference unavailable", "not stored: too long", "not stored: base locked by another node",
           "ADD: added to your packets", "DROP: dropped from your packets", "RESET: last read set to",
           "unknown command", "ADD: refused: you may not use this conference", "ADD: refused: no such conference",
           "DROP: refused: not a conference number", "RESET: refused: no message number on its first line",
           "RESET: refused: a negative message number", "D: dropped from your packets", "a: added to your packets",
           "p: added to your packets with all its mail", "a: refused: you may not use this conference",
           "a: refused: no such conference", "a: refused: not a conference number",
           "The message base of Programming is damaged;", "Unable to LOCK the message file.",
           " The highest conference available is # 3!", "\r\nA total of 0 messages have been imported.\r\n",
           "6 replies were not stored:\r\n"}) {
    EXPECT_NE(plain.find(text), std::string::npos) << text;
  }
}

// After the total, the replies not stored come again, one line each, with
// their conference, To, Subject and reason; a single one is "1 reply".
TEST_F(ColumnsE2e, TheRepliesNotStoredAreListedAfterTheTotal) {
  CallerDir dir;
  const Reply stored = ReplyTo(kRegisteredConf, "ALL", "Goes in", {"Yes."});
  const Reply refused = ReplyTo(2, "MARY EXAMPLE", "Wrong conference", {"No."});
  const std::string packet = ReplyPacket(dir.path(), {refused, stored});
  ASSERT_FALSE(packet.empty());

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find("\r\nA total of 1 messages have been imported.\r\n"
                        "1 reply was not stored:\r\n"
                        "Sysop Talk       MARY EXAMPLE     Wrong conference      may not post\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("1 replies"), std::string::npos);
}

// 30 replies the caller may not post, on a page of 10 lines: the table
// pauses at each page, and the list after the total shows a screenful and
// how many more there are.
TEST_F(ColumnsE2e, ALongTableOfRefusalsPausesAtThePageAndTheListEndsInAndNMore) {
  SampleNode node("--expert");
  ASSERT_TRUE(node.ok());
  SetPageLength(node, 10);
  CallerDir dir;
  std::vector<Reply> replies;
  for (int i = 1; i <= 30; ++i) replies.push_back(ReplyTo(2, "ALL", "Refused " + std::to_string(i), {"No."}));
  const std::string packet = ReplyPacket(dir.path(), replies);
  ASSERT_FALSE(packet.empty());

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.Send(packet)) << call.caller.output();
  // Enter at each page-break prompt until the Enter pause at the end.
  int pauses = 0;
  std::size_t seen = 0;
  for (int tries = 0; tries < 2000 && pauses < 20; ++tries) {
    const std::string& out = call.caller.output();
    if (out.find(kEnterPrompt, seen) != std::string::npos) break;
    const std::size_t more = out.find(kMorePrompt, seen);
    if (more != std::string::npos) {
      ++pauses;
      seen = more + 1;
      ASSERT_TRUE(call.caller.Send("\r"));
    }
    call.caller.ReadFor(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(call.caller.Expect(kEnterPrompt, kImportDone)) << call.caller.output();
  const std::string tail = Plain(call.caller.output());
  EXPECT_EQ(call.Goodbye(), 0);

  // Two header lines and 60 lines of refusals, 9 to a page.
  EXPECT_GE(pauses, 6);
  EXPECT_NE(tail.find("30 replies were not stored:\r\n"
                      "Sysop Talk       ALL              Refused 1             may not post\r\n"),
            std::string::npos)
      << tail;
  EXPECT_NE(tail.find("Refused 17            may not post\r\nand 13 more.\r\n"), std::string::npos) << tail;
  EXPECT_EQ(tail.find("Refused 18 "), std::string::npos) << tail;
}

// A caller whose ANSI byte is 0: the whole session, start-up, the menu,
// M, a scan, the configuration menu, the conference screen, help and
// goodbye, without one escape byte.
TEST_F(ColumnsE2e, ACallerWithoutAnsiGetsNoEscapeByteInAWholeSession) {
  SampleNode node("--no-graphics");
  ASSERT_TRUE(node.ok());
  PatchByte(node.DoorInfo(), kDoorInfoAnsiAt, 0);
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kCommandPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("M\r") && caller.Expect("colour stays off.") && caller.Expect(kCommandPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("D\r") && caller.Expect(kConfirmPrompt) && caller.Send("N\r") &&
              caller.Expect(kCommandPrompt))
      << caller.output();
  // The menu and the conference screen throw away what was typed before
  // their prompt: each key goes once the door waits for it.
  ASSERT_TRUE(caller.Send("C\r") && caller.Expect(kMenuPrompt) && caller.WaitUntilWaiting()) << caller.output();
  ASSERT_TRUE(caller.Send("9") && caller.Expect(kScreenPrompt) && caller.WaitUntilWaiting() && caller.Send("Q\r"))
      << caller.output();
  ASSERT_TRUE(caller.Expect(kMenuPrompt) && caller.WaitUntilWaiting() && caller.Send("\r") &&
              caller.Expect(kCommandPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("H\r") && caller.Expect(kEnterPrompt) && caller.Send("\r") && caller.Expect(kCommandPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("W\r") && caller.Expect(kEnterPrompt) && caller.Send("\r") && caller.Expect(kCommandPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);
  const std::string& all = caller.output();
  const std::size_t esc = all.find('\x1B');
  EXPECT_EQ(esc, std::string::npos) << all.substr(esc == std::string::npos ? 0 : (esc > 60 ? esc - 60 : 0), 100);
}

// The host's page length 0 means no pause: a help file longer than a page
// comes whole, with no page-break prompt; the same file pauses at 5.
TEST_F(ColumnsE2e, APageLengthOfZeroShowsEverythingWithoutAMorePrompt) {
  for (const int page : {0, 5}) {
    SCOPED_TRACE(page);
    SampleNode node("--expert");
    ASSERT_TRUE(node.ok());
    std::string help;
    for (int i = 1; i <= 40; ++i) help += "Help line " + std::to_string(i) + "\r\n";
    std::ofstream(node.DoorDir() + "/satchel.hlp", std::ios::binary | std::ios::trunc) << help;
    SetPageLength(node, page);
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kCommandPrompt)) << caller.output();
    caller.TakeOutput();
    ASSERT_TRUE(caller.Send("H\r"));
    if (page == 0) {
      ASSERT_TRUE(caller.Expect(kEnterPrompt)) << caller.output();
      EXPECT_NE(caller.output().find("Help line 40\r\n"), std::string::npos);
      EXPECT_EQ(caller.output().find("More"), std::string::npos) << caller.output();
      ASSERT_TRUE(caller.Send("\r"));
    } else {
      ASSERT_TRUE(caller.Expect(kMorePrompt)) << caller.output();
      EXPECT_EQ(caller.output().find("Help line 5\r\n"), std::string::npos);
      ASSERT_TRUE(caller.Send("N") && caller.Expect(kEnterPrompt) && caller.Send("\r"));
    }
    ASSERT_TRUE(caller.Expect(kCommandPrompt) && caller.Send("G\r"));
    EXPECT_EQ(caller.WaitExit(), 0);
  }
}

// A limit of 50 stops the scan in Registered: the caller reads where, and
// that Registered and Programming still have new mail for the next packet.
TEST_F(ColumnsE2e, TheMessageLimitNamesTheConferenceItStoppedInAndWhatIsLeft) {
  ASSERT_TRUE(ChangeConfigLine(node, "1500", "50"));
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kCommandPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("D\r") && caller.Expect(kConfirmPrompt)) << caller.output();
  const std::string screen = Plain(caller.output());
  EXPECT_NE(screen.find("Total Messages Captured: 50\r\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\r\nThe limit of 50 messages stopped the scan in conference 1 (Registered).\r\n"
                        "2 conferences with new mail are left for your next packet.\r\n"),
            std::string::npos)
      << screen;
  ASSERT_TRUE(caller.Send("N\r") && caller.Expect(kCommandPrompt) && caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);
}

// X and 77 at the conference screen: one line each with the range, and no
// conference changes.
TEST_F(ColumnsE2e, TheConferenceScreenRefusesAWordThatIsNoConference) {
  const auto before = hostsim::ReadDoorUserConferences(ReadFile(node.DoorUser())).selected;
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kCommandPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("C\r") && caller.Expect(kMenuPrompt) && caller.WaitUntilWaiting() && caller.Send("9") &&
              caller.Expect(kScreenPrompt))
      << caller.output();
  caller.TakeOutput();
  ASSERT_TRUE(caller.WaitUntilWaiting() && caller.Send("X\r") && caller.Expect(kScreenPrompt)) << caller.output();
  EXPECT_NE(Plain(caller.output()).find("\r\nX is not a conference number; choose from 0 to 3.\r\n"), std::string::npos)
      << caller.output();
  caller.TakeOutput();
  ASSERT_TRUE(caller.WaitUntilWaiting() && caller.Send("77\r") && caller.Expect(kScreenPrompt)) << caller.output();
  EXPECT_NE(Plain(caller.output()).find("\r\n77 is not a conference you may use; choose from 0 to 3.\r\n"),
            std::string::npos)
      << caller.output();
  ASSERT_TRUE(caller.WaitUntilWaiting() && caller.Send("Q\r") && caller.Expect(kMenuPrompt) &&
              caller.WaitUntilWaiting() && caller.Send("\r") && caller.Expect(kCommandPrompt) &&
              caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_EQ(hostsim::ReadDoorUserConferences(ReadFile(node.DoorUser())).selected, before);
}

// The caller's receiver never answers: the transfer stalls past the moment
// the keyboard timer would warn and end the call (7 and 9 seconds after the
// prompt with a timeout of 9), and the stream holds nothing but the
// sender's own bytes.
// Cancelled, and the re-send declined, the caller reads that the mail stays.
TEST_F(ColumnsE2e, AStalledTransferGetsNoDoorTextAndADeclinedResendSaysTheMailStays) {
  const auto pointers = StoredPointers(node);
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller, {"SATCHEL_KEYBOARD_TIMEOUT=9"}) && caller.Expect(kCommandPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("D\r") && caller.Expect(kConfirmPrompt) && caller.Send("Y\r") &&
              caller.Expect(kTransferPrompt) && caller.Send("\r"))
      << caller.output();
  ASSERT_TRUE(caller.Expect("**\x18" "B00")) << caller.output();
  caller.TakeOutput();
  caller.ReadFor(std::chrono::seconds(9));
  const std::string stream = caller.TakeOutput();
  EXPECT_EQ(stream.find("Kbd timeout"), std::string::npos) << stream;
  EXPECT_EQ(stream.find("left)"), std::string::npos) << stream;
  for (char c : stream) EXPECT_NE(c, '\x1B') << "no colour in a transfer's stream";

  ASSERT_TRUE(caller.Send(std::string(10, '\x18') + std::string(10, '\b')) && caller.Expect(kResendPrompt))
      << caller.output();
  ASSERT_TRUE(caller.Send("N\r") && caller.Expect(kCommandPrompt)) << caller.output();
  EXPECT_NE(Plain(caller.output()).find("Your new messages stay waiting for your next packet.\r\n"),
            std::string::npos)
      << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_EQ(StoredPointers(node), pointers);
}

// A reply packet sent under another name: the caller reads the name the
// door wanted.
TEST_F(ColumnsE2e, AReplyPacketUnderAnotherNameIsNamedWithTheOneExpected) {
  CallerDir dir;
  const std::string packet = ReplyPacket(dir.path(), {ReplyTo(kRegisteredConf, "ALL", "Hi", {"Hi."})});
  ASSERT_FALSE(packet.empty());
  const std::string renamed = dir.path() + "/one.REP";
  std::filesystem::rename(packet, renamed);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(renamed);
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find(", no packet was received.\r\n"
                        "Your upload arrived as one.REP; a reply packet must be sent as SATDEMO.REP.\r\n"),
            std::string::npos)
      << screen;
}

}  // namespace
}  // namespace satchel::e2e
