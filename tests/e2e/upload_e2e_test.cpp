// The U command for real: the caller sends a REP packet with sz, the door
// receives it with rz through its batch file, unpacks it and appends the
// replies to the sample node's bases, which are then checked byte by byte.
#include <gtest/gtest.h>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"
#include "e2e/qwk_packet.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_host_files.h"
#include "support/lock_holder.h"

namespace satchel::e2e {
namespace {

using UploadE2e = NodeTest;

using testing::Appended;
using testing::Reply;
using Base = testing::BaseFiles;

// One packet carries both outcomes: two replies that are stored and two that are refused, one in
// conference 2 where the caller may not post and one for conference 7, above the highest, 3. The
// test checks the screen, then the bases, the mail-waiting marks and the log, all read from disk
// after the door has exited.
TEST_F(UploadE2e, RegisteredRepliesReachTheBasesAndTheAddresseesAreMarked) {
  CallerDir dir;
  const Reply to_anne = ReplyTo(kRegisteredConf, sample::kOtherUser1, "Your question",
                                {"Anne,", "", "the answer is in the file area.", "John"});
  // Twenty lines of 37 characters make 740 bytes before line ends, more than five 128-byte QWK
  // blocks, so this reply tests a message of several blocks.
  const Reply to_mary = ReplyTo(kProgrammingConf, sample::kOtherUser2, "Compilers",
                                std::vector<std::string>(20, "A line long enough to take some room."));
  const Reply unregistered = ReplyTo(2, sample::kCallerName, "Sysop talk", {"Not mine to write here."});
  const Reply too_high = ReplyTo(7, sample::kOtherUser1, "Nowhere", {"No such conference."});
  const std::string packet = ReplyPacket(dir.path(), {to_anne, to_mary, unregistered, too_high});
  ASSERT_FALSE(packet.empty());
  // Taken before the door starts, because the expected files are built by appending to these
  // bytes.
  const Base b0 = Snapshot(node, 0), b1 = Snapshot(node, 1), b2 = Snapshot(node, 2), b3 = Snapshot(node, 3);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  // Goodbye answers the Enter prompt that Upload stopped at, types G and waits for the exit, so
  // the files read below are in their final state. It gives -1 when the prompt never comes.
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find("Ready to receive your packet.  Several crtl-x aborts..\r\n"), std::string::npos) << screen;
  // Searched for as one unbroken string, so the rows must follow packet order with nothing between
  // them, and the notice about the missing conference must come just before the #7 row.
  EXPECT_NE(screen.find("Conference                 To                         Subject\r\n"
                        "-------------------------  -------------------------  -------------------------\r\n" +
                        Row("Registered", to_anne) + Row("Programming", to_mary) +
                        NotStoredRow("Sysop Talk", unregistered, "you may not post in this conference") +
                        "\r\n Your packet has mail in it for a conference number\r\n"
                        " which is unavailable on this bbs.\r\n"
                        " The highest conference available is # 3!\r\n" +
                        NotStoredRow("#7", too_high, "conference unavailable")),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\nA total of 2 messages have been imported.\r\n"
                        "2 replies were not stored:\r\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\nMail waiting pointers have been updated!\r\n"), std::string::npos);

  // The sizes are compared first because a mismatch prints two readable numbers. The contents go
  // through EXPECT_TRUE so that a failure does not dump whole binary files.
  auto expect_base = [&](int conference, const testing::ExpectedBase& want) {
    SCOPED_TRACE("conference " + std::to_string(conference));
    const Base now = Snapshot(node, conference);
    EXPECT_EQ(now.message.size(), want.message.size());
    EXPECT_TRUE(now.message == want.message);
    EXPECT_TRUE(now.index == want.index);
  };
  // The snapshots use literal conference numbers while the replies use constants, so 1 and 3 here
  // must stay equal to kRegisteredConf and kProgrammingConf.
  expect_base(1, Appended(b1.message, b1.index, {to_anne}));
  expect_base(3, Appended(b3.message, b3.index, {to_mary}));
  expect_base(2, Appended(b2.message, b2.index, {}));  // nothing added
  EXPECT_TRUE(Snapshot(node, 0).message == b0.message);
  EXPECT_EQ(BaseProblems(BasePath(node, 1)), "");
  EXPECT_EQ(BaseProblems(BasePath(node, 3)), "");

  const std::string users = ReadFile(NativeOf(node, sample::kUsersFile));
  const std::string info = ReadFile(NativeOf(node, sample::kUsersInfoFile));
  // A stored reply marks its addressee in two files: once for the user as a whole and once for the
  // conference it went to.
  EXPECT_TRUE(hostsim::UserMailWaiting(users, sample::kOtherUser1Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(info, sample::kOtherUser1Record, kRegisteredConf));
  EXPECT_TRUE(hostsim::UserMailWaiting(users, sample::kOtherUser2Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(info, sample::kOtherUser2Record, kProgrammingConf));
  // The refused reply to conference 2 was addressed to the caller, so a wrong mark would show in
  // the caller's record. The one to conference 7 went to kOtherUser1, who is rightly marked for
  // another reply, so only the conference flag can tell there.
  EXPECT_FALSE(hostsim::UserMailWaiting(users, sample::kCallerRecord)) << "the skipped reply marks nobody";
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(info, sample::kCallerRecord, 2));
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(info, sample::kOtherUser1Record, 7));

  const std::string log = ReadFile(node.CallerLog());
  const std::string line = "      Messages Uploaded to Satchel: 2 ";
  // Searching with rfind from position 0 asks that the log begin with this line. The text is 38
  // characters, so 24 spaces fill it to 62 before the line end; text longer than 62 would wrap the
  // unsigned subtraction.
  EXPECT_EQ(log.rfind(line + std::string(62 - line.size(), ' ') + "\r\n", 0), 0u) << log;
}

// Another node holds the Programming base for the whole upload: its reply
// is named, the base left alone, and the import goes on without it.
TEST_F(UploadE2e, ABaseLockedElsewhereIsReportedAndLeftIntact) {
  CallerDir dir;
  const Reply first = ReplyTo(kRegisteredConf, "ALL", "Stored", {"This one goes in."});
  // Placed between two replies that can be stored, so that the third shows the import carrying on
  // after the lock fails.
  const Reply blocked = ReplyTo(kProgrammingConf, "ALL", "Locked out", {"This one cannot."});
  const Reply later = ReplyTo(kRegisteredConf, "ALL", "Stored after", {"This one goes in too."});
  const std::string packet = ReplyPacket(dir.path(), {first, blocked, later});
  ASSERT_FALSE(packet.empty());
  const Base b1 = Snapshot(node, 1), b3 = Snapshot(node, 3);

  const std::string base3 = BasePath(node, kProgrammingConf);
  // The pointer returned here outlives clock, which is local to the callable, so the lock must not
  // go on using the clock.
  testing::LockHolder holder([&]() -> std::shared_ptr<void> {
    platform::RealClock clock;
    return LockMessageBaseAt(clock, base3);
  });
  ASSERT_TRUE(holder.held());

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  // Upload returns only once the Enter prompt has followed the import, so the base stays held for
  // the whole of it.
  holder.Release();
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find(Row("Registered", first) +
                        "\r\nUnable to LOCK the message file.  Messages to Programming\r\n"
                        "need to be re-sent!\r\n\a" +
                        NotStoredRow("Programming", blocked, "base locked by another node") +
                        Row("Registered", later)),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\nA total of 2 messages have been imported.\r\n"
                        "1 reply was not stored:\r\n"),
            std::string::npos);
  const Base now1 = Snapshot(node, 1), now3 = Snapshot(node, 3);
  const testing::ExpectedBase want1 = Appended(b1.message, b1.index, {first, later});
  EXPECT_TRUE(now1.message == want1.message);
  EXPECT_TRUE(now1.index == want1.index);
  EXPECT_TRUE(now3.message == b3.message) << "the held base is not touched";
  EXPECT_TRUE(now3.index == b3.index);
}

TEST_F(UploadE2e, ADownloadedPacketAnsweredAndUploadedComesBackAsWritten) {
  CallerDir dir;
  // One door session serves both the download and the upload; Upload types U, so the door must be
  // back at its command prompt first.
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();

  ASSERT_TRUE(call.caller.Send("D\r"));
  ASSERT_TRUE(call.caller.Expect(kConfirmPrompt)) << call.caller.output();
  ASSERT_TRUE(call.caller.Send("Y\r"));
  ASSERT_TRUE(call.caller.Expect(kTransferPrompt) && call.caller.Send("\r"));
  ASSERT_EQ(ReceiveByZmodem(call.caller, dir.path()), 0);
  ASSERT_TRUE(call.caller.Expect(kResendPrompt) && call.caller.Send("N\r"));
  ASSERT_TRUE(call.caller.Expect(kCommandPrompt)) << call.caller.output();

  const std::string qwk = FindInDir(dir.path(), "SATDEMO.QWK");
  ASSERT_FALSE(qwk.empty());
  ASSERT_FALSE(UnpackPacket(qwk, dir.path()).empty());
  // The two pointers below point into this vector, so it must stay alive and unchanged while they
  // are used.
  const std::vector<PacketMessage> messages =
      ReadMessagesDat(ReadFile(FindInDir(dir.path() + "/packet", "MESSAGES.DAT")));
  const PacketMessage* to_me = nullptr;
  const PacketMessage* programming = nullptr;
  for (const PacketMessage& m : messages) {
    // Message numbers run separately in each base, so the number alone does not identify a
    // message; the conference must match too.
    if (m.number == sample::kMsgToCaller && m.conference == 0) to_me = &m;
    if (m.conference == kProgrammingConf && !programming) programming = &m;
  }
  ASSERT_TRUE(to_me && programming) << messages.size() << " messages in the packet";

  // The offline reader's answers: addressed to the authors, the subjects
  // prefixed, a quoted line and text of the caller's own.
  std::vector<Reply> answers;
  for (const PacketMessage* m : {to_me, programming}) {
    // The subject is cut to the 25 characters of a QWK subject field: "Re: " takes 4, leaving 21
    // of the original. Quoting lines.front() needs a message with at least one line.
    Reply r = ReplyTo(m->conference, m->from, ("Re: " + m->subject).substr(0, 25),
                      {"> " + m->lines.front(), "", "Thanks, that helps.", "-- John"});
    r.reference = std::to_string(m->number);
    r.date = "12-23-26";
    r.time = "21:05";
    answers.push_back(r);
  }
  const std::string rep = ReplyPacket(dir.path(), answers);
  ASSERT_FALSE(rep.empty());
  // Read before the upload, so that each base's single new reply must get the next number: a high
  // of 40 would make it 41.
  const std::int32_t high0 = hostsim::ReadMessageBaseBack(BasePath(node, 0)).High;
  const std::int32_t high3 = hostsim::ReadMessageBaseBack(BasePath(node, 3)).High;

  const std::string screen = call.Upload(rep);
  EXPECT_NE(screen.find("A total of 2 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(call.Goodbye(), 0);

  // The Main Board is public: the download's scan made the caller a member.
  const std::pair<int, std::int32_t> bases[] = {{0, high0}, {kProgrammingConf, high3}};
  // The bases are listed in the order of the answers, Main Board first, because one index serves
  // both.
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE("answer " + std::to_string(i));
    const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(BasePath(node, bases[i].first));
    ASSERT_FALSE(back.Messages.empty());
    const hostsim::ReadBackMessage& stored = back.Messages.back();
    const Reply& r = answers[i];
    EXPECT_EQ(stored.Number, bases[i].second + 1);
    EXPECT_EQ(stored.To, r.to);
    EXPECT_EQ(stored.From, r.from);
    EXPECT_EQ(stored.Subject, r.subject);
    EXPECT_EQ(stored.Reference, std::stoi(r.reference));
    EXPECT_EQ(stored.Date, "12-23-26");
    EXPECT_EQ(stored.Time, "21:05");
    // This comparison accepts stored text that stops short of the reply's; the next one pins down
    // the whole text.
    EXPECT_EQ(stored.Text, testing::ReplyText(r.lines).substr(0, stored.Text.size()));
    EXPECT_EQ(stored.Text, hostsim::QwkText(std::vector<std::string>(r.lines.begin(), r.lines.end())));
  }
}

}  // namespace
}  // namespace satchel::e2e
