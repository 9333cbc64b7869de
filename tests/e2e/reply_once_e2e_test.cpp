// Every reply reaches its addressee as the reader wrote it, exactly once:
// names in any case, top lines that only look like header fields, long
// fields from HEADERS.DAT, other boards' reply files, and the same packet
// sent again, by two nodes at once, or after the door was killed.
#include <gtest/gtest.h>
#include <signal.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "e2e/download_session.h"
#include "e2e/offline_config_session.h"
#include "e2e/qwk_packet.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_message_base.h"

namespace satchel::e2e {
namespace {

using ReplyOnceE2e = NodeTest;

using testing::Reply;

// The stored messages of a conference after `high_before`.
std::vector<hostsim::ReadBackMessage> StoredAfter(const SampleNode& node, int conference, std::int32_t high_before) {
  std::vector<hostsim::ReadBackMessage> out;
  for (const hostsim::ReadBackMessage& m : hostsim::ReadMessageBaseBack(BasePath(node, conference)).Messages)
    if (m.Number > high_before) out.push_back(m);
  return out;
}

// The base header's HighMessage, read on its own.
std::int32_t High(const SampleNode& node, int conference) {
  std::ifstream in(BasePath(node, conference), std::ios::binary);
  char mbf[4] = {};
  in.read(mbf, 4);
  return hostsim::SimMbfValue(std::string_view(mbf, 4));
}

// The node's caller becomes another user of the host in the door user
// file (the door information file is the test's to write).
void CallerBecomes(const SampleNode& node, const std::string& name) {
  std::string image = ReadFile(node.DoorUser());
  const std::size_t at = image.find(testing::Padded(sample::kCallerName, 25));
  ASSERT_NE(at, std::string::npos);
  image.replace(at, 25, testing::Padded(name, 25));
  hostsim::WriteBytes(node.DoorUser(), image);
}

const PacketMessage* FindSubject(const std::vector<PacketMessage>& messages, const std::string& subject) {
  for (const PacketMessage& m : messages)
    if (m.subject == subject) return &m;
  return nullptr;
}

// MultiMail keeps names as typed; the host's own files hold them upper case.
TEST_F(ReplyOnceE2e, AMixedCaseAddresseeGetsTheLetterAndAnOrdinaryFirstLineDoesNotReaddressIt) {
  CallerDir dir;
  Reply privately = ReplyTo(kRegisteredConf, "Mary Example", "Just for you", {"Between us."});
  privately.status = '*';
  const Reply support = ReplyTo(kRegisteredConf, sample::kOtherUser2, "Where to send it",
                                {"To: whom it may concern at the support desk", "", "Please pass this on."});
  const std::int32_t high = High(node, kRegisteredConf);
  const std::string door_info = ReadFile(node.DoorInfo());
  {
    UploadCall call(node);
    ASSERT_TRUE(call.started) << call.caller.output();
    const std::string screen = call.Upload(ReplyPacket(dir.path(), {privately, support}));
    EXPECT_EQ(call.Goodbye(), 0);
    EXPECT_NE(screen.find(Row("Registered", privately) + Row("Registered", support)), std::string::npos) << screen;
    EXPECT_NE(screen.find("Mail waiting pointers have been updated!"), std::string::npos) << screen;
  }
  const std::vector<hostsim::ReadBackMessage> stored = StoredAfter(node, kRegisteredConf, high);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].To, "Mary Example") << "stored as the reader wrote it";
  EXPECT_EQ(stored[1].To, sample::kOtherUser2);
  EXPECT_EQ(stored[1].Text.substr(0, 10), "To: whom i") << "the line stays text";
  const std::string users = ReadFile(NativeOf(node, sample::kUsersFile));
  EXPECT_TRUE(hostsim::UserMailWaiting(users, sample::kOtherUser2Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ReadFile(NativeOf(node, sample::kUsersInfoFile)),
                                             sample::kOtherUser2Record, kRegisteredConf));

  // Her next packet.
  std::string her_info = door_info;
  her_info.replace(her_info.find(testing::Padded(sample::kCallerName, 25)), 25,
                   testing::Padded(sample::kOtherUser2, 25));
  CallerBecomes(node, sample::kOtherUser2);
  CallerDir hers;
  const std::vector<PacketMessage> messages = DownloadInACall(node, her_info, hers.path()).messages;
  const std::vector<std::int32_t> personal =
      ReadIndexBlocks(ReadFile(FindInDir(hers.path() + "/packet", "PERSONAL.NDX")));
  for (const Reply* r : {static_cast<const Reply*>(&privately), &support}) {
    SCOPED_TRACE(r->subject);
    const PacketMessage* m = FindSubject(messages, r->subject);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->to, r->to);
    EXPECT_NE(std::find(personal.begin(), personal.end(), m->block), personal.end()) << "not in PERSONAL.NDX";
  }
  // Her packet shows the letter's first line so that no reader takes it
  // for the addressee.
  EXPECT_EQ(FindSubject(messages, support.subject)->lines.front(), " To: whom it may concern at the support desk");
}

TEST_F(ReplyOnceE2e, APacketSentAgainStoresOnlyWhatIsNewAndNamesTheRest) {
  CallerDir dir, again;
  const Reply first = ReplyTo(kRegisteredConf, "ALL", "First", {"One."});
  const Reply second = ReplyTo(kProgrammingConf, "ANNE OTHER", "Second", {"Two,", "  with   spaces."});
  const Reply added = ReplyTo(kRegisteredConf, "ALL", "Added later", {"Three."});
  const std::string packet = ReplyPacket(dir.path(), {first, second});
  const std::string bigger = ReplyPacket(again.path(), {first, added, second});
  ASSERT_FALSE(packet.empty());
  ASSERT_FALSE(bigger.empty());
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf), b3 = Snapshot(node, kProgrammingConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string once = call.Upload(packet);
  ASSERT_TRUE(call.caller.AnswerEnter(kPromptText));
  const std::string twice = call.Upload(packet);
  ASSERT_TRUE(call.caller.AnswerEnter(kPromptText));
  const std::string thrice = call.Upload(bigger);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(once.find(Row("Registered", first) + Row("Programming", second)), std::string::npos) << once;
  EXPECT_NE(twice.find(NotStoredRow("Registered", first, "already stored") +
                       NotStoredRow("Programming", second, "already stored")),
            std::string::npos)
      << twice;
  EXPECT_NE(twice.find("A total of 0 messages have been imported.\r\n2 replies were not stored:"),
            std::string::npos);
  EXPECT_NE(thrice.find(Row("Registered", added) + NotStoredRow("Registered", first, "already stored") +
                        NotStoredRow("Programming", second, "already stored")),
            std::string::npos)
      << thrice;
  EXPECT_NE(thrice.find("A total of 1 messages have been imported."), std::string::npos);
  const testing::ExpectedBase want1 = testing::Appended(b1.message, b1.index, {first, added});
  const testing::ExpectedBase want3 = testing::Appended(b3.message, b3.index, {second});
  EXPECT_TRUE(Snapshot(node, kRegisteredConf).message == want1.message);
  EXPECT_TRUE(Snapshot(node, kProgrammingConf).message == want3.message);

  // The shared file holds one record for each reply stored, and says what it is.
  const std::string fingerprints = ReadFile(node.DoorDir() + "/SATCHEL.FPR");
  EXPECT_EQ(fingerprints.rfind("SATCHFPR", 0), 0u);
  EXPECT_EQ(fingerprints.size(), 16u + 3 * 12u);
}

// Both doors wait for their packets before either caller sends.
TEST_F(ReplyOnceE2e, TwoNodesSendingTheSamePacketAtOnceStoreItOnce) {
  // The callers wait for the totals alone: their tables run without pauses.
  SetPageLength(node, 0);
  const std::string config2 = AddNode(node, 2);
  std::vector<Reply> replies;
  for (int i = 0; i < 30; ++i)
    replies.push_back(ReplyTo(i % 3 == 0 ? kProgrammingConf : kRegisteredConf, "ALL", "Twin " + std::to_string(i),
                              {"The same reply, number " + std::to_string(i) + "."}));
  CallerDir dir;
  const std::string packet = ReplyPacket(dir.path(), replies);
  ASSERT_FALSE(packet.empty());
  const std::int32_t high1 = High(node, kRegisteredConf), high3 = High(node, kProgrammingConf);

  std::barrier ready(2);
  std::string screens[2];
  auto call = [&](int n) {
    PtyCaller caller;
    const bool started = n == 0 ? node.StartDoor(caller)
                                : StartDoorOn(node, caller, config2, node.root() + "/screen2.txt");
    const bool waiting = started && caller.Expect(kPromptText) && caller.Send("U\r") && caller.Expect(kStartSending);
    ready.arrive_and_wait();
    if (!waiting || caller.RunOnCallerSide({"sz", "-q", packet}, dir.path()) != 0) {
      screens[n] = "no upload: " + caller.output();
      return;
    }
    caller.Expect(kEnterPrompt, kImportDone);
    screens[n] = Plain(caller.output());
    caller.AnswerEnter(kPromptText);
    caller.Send("G\r");
    caller.WaitExit();
  };
  std::thread other(call, 1);
  call(0);
  other.join();

  std::map<std::string, int> times;
  for (int conference : {kRegisteredConf, kProgrammingConf}) {
    EXPECT_EQ(BaseProblems(BasePath(node, conference)), "");
    for (const hostsim::ReadBackMessage& m :
         StoredAfter(node, conference, conference == kRegisteredConf ? high1 : high3))
      ++times[m.Subject];
  }
  for (const Reply& r : replies) EXPECT_EQ(times[r.subject], 1) << r.subject;
  EXPECT_EQ(times.size(), replies.size());
  // Between them the two doors stored each once and named each once.
  int imported = 0, named = 0;
  for (const std::string& screen : screens) {
    SCOPED_TRACE(screen);
    const std::size_t at = screen.find("A total of ");
    ASSERT_NE(at, std::string::npos);
    imported += std::stoi(screen.substr(at + 11));
    // In the table; the list after the total names them again.
    const std::string table = screen.substr(0, at);
    for (std::size_t p = table.find("already stored"); p != std::string::npos; p = table.find("already stored", p + 1))
      ++named;
  }
  EXPECT_EQ(imported, 30);
  EXPECT_EQ(named, 30);
}

// The door is killed at points through an import; the caller sends the same
// packet again. Every reply ends up in its base; one stored twice after a
// kill is allowed, one named as already stored that no base holds is not.
TEST_F(ReplyOnceE2e, AKillDuringAnImportNeverLeavesAReplyNamedStoredThatIsNot) {
  // The callers wait for the totals alone: their tables run without pauses.
  SetPageLength(node, 0);
  std::vector<Reply> replies;
  // Every reply a run of its own: each takes a lock and a finish, and a
  // kill can fall between any two.
  for (int i = 0; i < 3000; ++i)
    replies.push_back(ReplyTo(i % 2 == 0 ? kRegisteredConf : kProgrammingConf, "ALL", "Kill " + std::to_string(i),
                              {"Reply " + std::to_string(i) + "."}));
  CallerDir dir;
  const std::string packet = ReplyPacket(dir.path(), replies);
  ASSERT_FALSE(packet.empty());
  const std::int32_t high1 = High(node, kRegisteredConf), high3 = High(node, kProgrammingConf);
  auto stored = [&] {
    std::map<std::string, int> times;
    for (const hostsim::ReadBackMessage& m : StoredAfter(node, kRegisteredConf, high1)) ++times[m.Subject];
    for (const hostsim::ReadBackMessage& m : StoredAfter(node, kProgrammingConf, high3)) ++times[m.Subject];
    return times;
  };

  // How many messages the bases took, from their headers alone.
  auto taken = [&] {
    return static_cast<std::size_t>(High(node, kRegisteredConf) - high1 + High(node, kProgrammingConf) - high3);
  };
  // Killed once the bases hold this many (0: as soon as the packet is in);
  // each upload goes on where the one before was killed.
  std::size_t last_kill = 0;
  for (const std::size_t target : {0u, 1u, 2u, 100u, 1500u, 2500u}) {
    SCOPED_TRACE("killed at " + std::to_string(target));
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kPromptText));
    ASSERT_TRUE(caller.Send("U\r") && caller.Expect(kStartSending));
    ASSERT_EQ(caller.RunOnCallerSide({"sz", "-q", packet}, dir.path()), 0);
    for (int wait = 0; wait < 20000 && taken() < target; ++wait) caller.ReadFor(std::chrono::milliseconds(1));
    ::kill(caller.pid(), SIGKILL);
    caller.WaitExit();
    last_kill = stored().size();
  }
  ASSERT_LT(last_kill, replies.size()) << "the last kill came after the import";

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);
  const std::map<std::string, int> times = stored();
  for (const Reply& r : replies) {
    const auto it = times.find(r.subject);
    EXPECT_TRUE(it != times.end() && it->second >= 1) << r.subject << " is in no base";
  }
  for (int conference : {kRegisteredConf, kProgrammingConf})
    EXPECT_EQ(BaseProblems(BasePath(node, conference), true), "");
  EXPECT_EQ(screen.find("damaged"), std::string::npos) << screen;
  EXPECT_NE(screen.find("already stored"), std::string::npos) << "what the kills left stored is known";
}

// A reader's HEADERS.DAT carries a Subject of 60 characters; the next
// packet shows it whole, as a line at the top of the text.
TEST_F(ReplyOnceE2e, ASixtyCharacterSubjectFromHeadersDatIsKeptWhole) {
  const std::string subject = "Sixty characters of subject, which no QWK header has room 4u";
  ASSERT_EQ(subject.size(), 60u);
  const Reply r = ReplyTo(kRegisteredConf, "ALL", subject.substr(0, 25), {"The text itself."});
  const Reply plain = ReplyTo(kRegisteredConf, "ALL", "No section", {"Nothing long."});
  const std::string second_offset = [&] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%zx", 128 + testing::ReplyBytes(r).size());
    return std::string(hex);
  }();
  CallerDir dir;
  const std::string headers = "[80]\r\nSender: SOMEBODY ELSE\r\nSubject: " + subject +
                              "\r\nConference: 1\r\nUtf8 = false\r\n\r\n[" + second_offset +
                              "]\r\nConference: 3\r\nSubject: No section, and another conference\r\n\r\n";
  const std::string packet = dir.path() + "/SATDEMO.REP";
  ASSERT_TRUE(testing::ZipPacket(
      packet, {{"SATDEMO.MSG", testing::ReplyFileBytes({r, plain})}, {"HEADERS.DAT", headers}}, dir.path() + "/b"));
  const std::int32_t high = High(node, kRegisteredConf);
  const std::string door_info = ReadFile(node.DoorInfo());

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find("A total of 2 messages have been imported."), std::string::npos) << screen;
  const std::vector<hostsim::ReadBackMessage> stored = StoredAfter(node, kRegisteredConf, high);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].From, sample::kCallerName);
  EXPECT_EQ(stored[1].Subject, "No section");
  EXPECT_EQ(stored[1].Text, std::string("Nothing long.\xE3"));

  CallerDir mine;
  const std::vector<PacketMessage> messages = DownloadInACall(node, door_info, mine.path()).messages;
  const PacketMessage* m = FindSubject(messages, subject.substr(0, 25));
  ASSERT_NE(m, nullptr);
  ASSERT_GE(m->lines.size(), 3u);
  EXPECT_EQ(m->lines[0], "Subject: " + subject);
  EXPECT_EQ(m->lines[1], "");
  EXPECT_EQ(m->lines[2], "The text itself.");
}

// Other programs write their own name into block 1; the file's name says
// which board it is for. A file shorter than a block is no reply file.
TEST_F(ReplyOnceE2e, AProducersNoticeIsImportedAndATinyFileIsTooShort) {
  CallerDir dir, tiny;
  const Reply r = ReplyTo(kRegisteredConf, "ALL", "From another board's reader", {"Hello."});
  std::string bytes = testing::ReplyFileBytes({r});
  bytes.replace(0, 128, testing::Padded("Produced by ViSiON/3 BBS", 128));
  const std::string packet = dir.path() + "/SATDEMO.REP";
  ASSERT_TRUE(testing::ZipPacket(packet, {{"SATDEMO.MSG", bytes}}, dir.path() + "/b"));
  const std::string short_packet = tiny.path() + "/SATDEMO.REP";
  ASSERT_TRUE(testing::ZipPacket(short_packet, {{"SATDEMO.MSG", "SATDE"}}, tiny.path() + "/b"));
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  ASSERT_TRUE(call.caller.AnswerEnter(kPromptText));
  const std::string too_short = call.Upload(short_packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find(Row("Registered", r)), std::string::npos) << screen;
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos);
  EXPECT_EQ(screen.find("another BBS"), std::string::npos);
  EXPECT_NE(too_short.find("That file is too short to be a reply packet; nothing was imported."), std::string::npos)
      << too_short;
  EXPECT_EQ(too_short.find("another BBS"), std::string::npos);
  EXPECT_TRUE(Snapshot(node, kRegisteredConf).message == testing::Appended(b1.message, b1.index, {r}).message);
}

TEST_F(ReplyOnceE2e, TheGoodbyeFileInThePacketGreetsTheCallerByName) {
  CallerDir dir;
  ASSERT_FALSE(DownloadInACall(node, ReadFile(node.DoorInfo()), dir.path()).path.empty());
  const std::string goodbye = ReadFile(FindInDir(dir.path() + "/packet", "GOODBYE"));
  EXPECT_EQ(goodbye.find("@FIRST@"), std::string::npos) << goodbye;
  EXPECT_NE(goodbye.find("@X0EThank you for calling, JOHN!\r\n"), std::string::npos) << goodbye;
  std::string want = ReadFile(NativeOf(node, sample::kGoodbyeFile));
  for (std::size_t at; (at = want.find("@FIRST@")) != std::string::npos;) want.replace(at, 7, "JOHN");
  EXPECT_TRUE(goodbye == want) << "the rest of the file as the sysop wrote it";
}

}  // namespace
}  // namespace satchel::e2e
