// The import for real, as a caller meets it: an upload before any download,
// a reply too long for a host message, a full base and a damaged one, a
// forged sender, and a caller who stops reading while the replies go in.
// Each is sent with sz and received by the door with rz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/download_session.h"
#include "e2e/upload_session.h"
#include "host/mbf.h"
#include "mkbbs/sim_message_base.h"
#include "platform/files.h"

namespace satchel::e2e {
namespace {

using ImportE2e = NodeTest;

using testing::Appended;
using testing::Reply;

void ExpectAppended(const SampleNode& node, int conference, const testing::BaseFiles& before,
                    const std::vector<Reply>& replies) {
  SCOPED_TRACE("conference " + std::to_string(conference));
  const testing::ExpectedBase want = Appended(before.message, before.index, replies);
  const testing::BaseFiles now = Snapshot(node, conference);
  EXPECT_EQ(now.message.size(), want.message.size());
  EXPECT_TRUE(now.message == want.message);
  EXPECT_TRUE(now.index == want.index);
  EXPECT_EQ(BaseProblems(BasePath(node, conference)), "");
}

void ExpectUnchanged(const SampleNode& node, int conference, const testing::BaseFiles& before) {
  SCOPED_TRACE("conference " + std::to_string(conference));
  const testing::BaseFiles now = Snapshot(node, conference);
  EXPECT_TRUE(now.message == before.message);
  EXPECT_TRUE(now.index == before.index);
}

// The Main Board is public and open to the caller's level, but the caller
// has not joined it: a U before any D or conference screen stores there.
TEST_F(ImportE2e, AnUploadFirstStoresRepliesToAPublicConference) {
  CallerDir dir;
  const Reply to_main = ReplyTo(0, sample::kOtherUser1, "Upload first", {"Sent before any download."});
  const Reply to_registered = ReplyTo(kRegisteredConf, "ALL", "And here", {"A member's reply."});
  const std::string packet = ReplyPacket(dir.path(), {to_main, to_registered});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b0 = Snapshot(node, 0), b1 = Snapshot(node, kRegisteredConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find(Row("Main Board", to_main) + Row("Registered", to_registered)), std::string::npos) << screen;
  EXPECT_NE(screen.find("A total of 2 messages have been imported."), std::string::npos);
  EXPECT_EQ(screen.find("not stored"), std::string::npos);
  ExpectAppended(node, 0, b0, {to_main});
  ExpectAppended(node, kRegisteredConf, b1, {to_registered});
}

// 255 text blocks and a header: one block more than a host message holds.
// The file still says where the next reply starts.
TEST_F(ImportE2e, AReplyTooLongForTheBaseIsNamedAndTheRepliesAfterItAreStored) {
  CallerDir dir;
  const Reply before = ReplyTo(kRegisteredConf, "ALL", "Before", {"Short."});
  const Reply too_long =
      ReplyTo(kProgrammingConf, "ALL", "A long listing", std::vector<std::string>(255, std::string(127, '#')));
  const Reply after = ReplyTo(kRegisteredConf, "ALL", "After", {"Also short."});
  const Reply after_there = ReplyTo(kProgrammingConf, "ALL", "Short listing", {"int main() {}"});
  ASSERT_EQ(testing::ReplyBytes(too_long).size(), 256u * 128);
  const std::string packet = ReplyPacket(dir.path(), {before, too_long, after, after_there});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf), b3 = Snapshot(node, kProgrammingConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find(Row("Registered", before) + NotStoredRow("Programming", too_long, "too long") +
                        Row("Registered", after) + Row("Programming", after_there)),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("damaged"), std::string::npos);
  EXPECT_NE(screen.find("A total of 3 messages have been imported.\r\n1 reply was not stored:"),
            std::string::npos);
  ExpectAppended(node, kRegisteredConf, b1, {before, after});
  ExpectAppended(node, kProgrammingConf, b3, {after_there});
}

// The Registered base has used every index position the host can count.
TEST_F(ImportE2e, AFullBaseNamesItsRepliesAndTheLogSaysSo) {
  hostsim::SimBase full;
  full.LowMessage = 1;
  full.HighMessage = 32767;  // every message since removed
  full.ActiveMessages = 0;
  hostsim::WriteMessageBase(BasePath(node, kRegisteredConf), full);
  CallerDir dir;
  const Reply refused = ReplyTo(kRegisteredConf, "ALL", "No room", {"Cannot go in."});
  const Reply stored = ReplyTo(kProgrammingConf, "ALL", "Room here", {"Goes in."});
  const std::string packet = ReplyPacket(dir.path(), {refused, stored});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf), b3 = Snapshot(node, kProgrammingConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find(NotStoredRow("Registered", refused, "base full") + Row("Programming", stored)),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Unable to WRITE"), std::string::npos);
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos);
  ExpectAppended(node, kProgrammingConf, b3, {stored});
  const testing::BaseFiles now1 = Snapshot(node, kRegisteredConf);
  EXPECT_TRUE(now1.message.substr(128) == b1.message.substr(128));
  EXPECT_TRUE(now1.index == b1.index);
  const std::string log = ReadFile(node.CallerLog());
  const std::string line = "      Message base of Registered is full";
  EXPECT_NE(log.find(line + std::string(62 - line.size(), ' ') + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "one line";
}

// Low above High: the next append would write index record 1 and hide the
// base's first message.
TEST_F(ImportE2e, ADamagedBaseIsLeftAsItIsAndTheRestOfTheUploadGoesOn) {
  const std::vector<hostsim::SimMessage> messages = sample::SampleMessages(kProgrammingConf);
  hostsim::SimBase damaged;
  damaged.Messages = messages;
  damaged.LowMessage = messages.front().Number;
  damaged.HighMessage = messages.front().Number - 5;
  hostsim::WriteMessageBase(BasePath(node, kProgrammingConf), damaged);
  CallerDir dir;
  const Reply first = ReplyTo(kProgrammingConf, "ALL", "Into the damage", {"Would hide a message."});
  const Reply elsewhere = ReplyTo(kRegisteredConf, "ALL", "Elsewhere", {"Goes in."});
  const Reply second = ReplyTo(kProgrammingConf, "ALL", "Again", {"Nor this."});
  const std::string packet = ReplyPacket(dir.path(), {first, elsewhere, second});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf), b3 = Snapshot(node, kProgrammingConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find("\r\nThe message base of Programming is damaged; messages to Programming need to be\r\n"
                        "re-sent!\r\n\a" +
                        NotStoredRow("Programming", first, "base damaged") + Row("Registered", elsewhere) +
                        NotStoredRow("Programming", second, "base damaged")),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("A total of 1 messages have been imported.\r\n2 replies were not stored:"),
            std::string::npos);
  ExpectUnchanged(node, kProgrammingConf, b3);
  ExpectAppended(node, kRegisteredConf, b1, {elsewhere});
}

// A writer stopped after its index records and before its header (a full
// disk, a kill) leaves two messages past High. --check calls the node
// ready, and the next import writes over the first of them.
TEST_F(ImportE2e, RecordsPastHighLeftByAStoppedWriterAreWrittenOverByTheNextImport) {
  const std::vector<hostsim::SimMessage> messages = sample::SampleMessages(kProgrammingConf);
  ASSERT_GE(messages.size(), 3u);
  const std::string path = BasePath(node, kProgrammingConf);
  // The last two messages' text and index records are written; the header
  // still gives the High from before them.
  const std::int32_t high = messages.back().Number - 2;
  std::string header = ReadFile(path).substr(0, 128);
  header.replace(0, 4, LongToMbf(high));
  platform::File base;
  ASSERT_TRUE(base.Open(path, platform::File::Mode::ReadWrite));
  ASSERT_TRUE(base.WriteAt(0, header));
  base.Close();
  const testing::BaseFiles b3 = Snapshot(node, kProgrammingConf);
  ASSERT_EQ(b3.index.size(), static_cast<std::size_t>(high - messages.front().Number + 3) * 4);

  int status = -1;
  const std::string check = RunCommand("cd '" + node.DoorDir() + "' && env -u SATCHEL_DRIVE_D SATCHEL_DRIVE_C='" +
                                           node.root() + "' " + SATCHEL_BINARY +
                                           " --check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG' 2>&1",
                                       &status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("the node is ready."), std::string::npos) << check;

  CallerDir dir;
  const Reply reply = ReplyTo(kProgrammingConf, "ALL", "After the stop", {"Goes in all the same."});
  const std::string packet = ReplyPacket(dir.path(), {reply});
  ASSERT_FALSE(packet.empty());
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_EQ(screen.find("damaged"), std::string::npos) << screen;
  EXPECT_NE(screen.find(Row("Programming", reply)), std::string::npos) << screen;
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(path);
  EXPECT_EQ(back.High, high + 1);
  const testing::BaseFiles now = Snapshot(node, kProgrammingConf);
  EXPECT_TRUE(now.message.compare(128, b3.message.size() - 128, b3.message, 128) == 0) << "no message text moved";
  const std::size_t record = static_cast<std::size_t>(back.High - back.Low) * 4;
  ASSERT_EQ(now.index.size(), b3.index.size());
  EXPECT_EQ(hostsim::SimMbfValue(now.index.substr(record, 4)),
            static_cast<std::int32_t>(b3.message.size() / 128 + 1))
      << "the first leftover record is the new message's";
  EXPECT_TRUE(now.index.substr(record + 4) == b3.index.substr(record + 4)) << "the second is left as it was";
}

// A private reply "from" the sysop is stored as the caller's; the rest of
// its header and its text are kept.
TEST_F(ImportE2e, AReplyIsStoredFromTheCallerWhateverItsFromFieldSays) {
  CallerDir dir;
  Reply forged = ReplyTo(kRegisteredConf, sample::kOtherUser1, "Your account", {"Please send your password."});
  forged.from = sample::kSysopName;
  forged.status = '*';
  forged.reference = "31";
  forged.date = "12-24-26";
  forged.time = "23:59";
  const std::string packet = ReplyPacket(dir.path(), {forged});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b1 = Snapshot(node, kRegisteredConf);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  Reply as_stored = forged;
  as_stored.from = sample::kCallerName;
  ExpectAppended(node, kRegisteredConf, b1, {as_stored});
  const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(BasePath(node, kRegisteredConf));
  ASSERT_FALSE(back.Messages.empty());
  EXPECT_EQ(back.Messages.back().From, sample::kCallerName);
  EXPECT_EQ(back.Messages.back().Status, '*');
}

// The caller stops reading while the table of a long import goes out. The
// door waits on the line, but holds no base meanwhile: another node locks
// and appends within its wait for the lock, and when the caller reads again every
// reply goes in after that node's message.
TEST_F(ImportE2e, ACallerWhoStopsReadingHoldsNoBaseLocked) {
  CallerDir dir;
  // 3000 replies of two blocks: pieces of 1024 replies, each with far more
  // table lines than the pty holds.
  constexpr int kReplies = 3000;
  std::vector<Reply> replies;
  for (int i = 0; i < kReplies; ++i)
    replies.push_back(ReplyTo(kRegisteredConf, "ALL", "Reply " + std::to_string(i), {"Text " + std::to_string(i)}));
  const std::string packet = ReplyPacket(dir.path(), replies);
  ASSERT_FALSE(packet.empty());
  const std::string base = BasePath(node, kRegisteredConf);
  const std::int32_t high_before = hostsim::ReadMessageBaseBack(base).High;
  // No page-break prompt: the door is to stop on the line, not on a question.
  SetPageLength(node, 0);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  ASSERT_TRUE(call.Send(packet)) << call.caller.output();
  // Nothing reads the line from here on: the first piece goes in, then the
  // door sits on its table lines.
  ASSERT_TRUE(Eventually([&] { return hostsim::ReadMessageBaseBack(base).High > high_before; }, 600))
      << "no reply was stored";
  const std::int32_t other = AppendOneMore(base, "Another node's message");
  EXPECT_GT(other, high_before) << "the base stayed locked while the caller did not read";

  ASSERT_TRUE(call.caller.Expect(kEnterPrompt, kImportDone));
  const std::string screen = Plain(call.caller.output());
  EXPECT_NE(screen.find("A total of 3000 messages have been imported."), std::string::npos);
  EXPECT_EQ(screen.find("not stored"), std::string::npos);
  EXPECT_EQ(call.Goodbye(), 0);

  const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(base);
  EXPECT_EQ(back.High, high_before + kReplies + 1);
  EXPECT_EQ(BaseProblems(base), "");
  int replies_found = 0, others_found = 0;
  for (const hostsim::ReadBackMessage& m : back.Messages) {
    if (m.Number <= high_before) continue;
    if (m.Subject == "Another node's message") {
      ++others_found;
      EXPECT_EQ(m.Number, other);
    } else {
      EXPECT_EQ(m.Subject, "Reply " + std::to_string(replies_found)) << "in the file's order";
      ++replies_found;
    }
  }
  EXPECT_EQ(replies_found, kReplies);
  EXPECT_EQ(others_found, 1);
}

}  // namespace
}  // namespace satchel::e2e
