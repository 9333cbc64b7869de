// Importing a reply file into the sample node's bases: numbering, index
// records and counters byte for byte, one lock per run of replies, the
// conference and damage checks, a base held by another process, and the
// mail-waiting marks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/message_base.h"
#include "mkbbs/sim_host_files.h"
#include "reply/reply_upload.h"
#include "reply_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::Reply;
using testing::UploadFixture;
using testing::ReadFile;

Reply To(const std::string& conference, const std::string& to, const std::string& subject,
         std::vector<std::string> lines = {"Some text.", "", "Bye"}) {
  return testing::ReplyTo(conference, to, subject, std::move(lines));
}

using testing::BaseFiles;
BaseFiles Snapshot(const UploadFixture& f, int conference) { return testing::ReadBaseFiles(f.Base(conference)); }

void ExpectBase(const UploadFixture& f, int conference, const testing::ExpectedBase& want) {
  SCOPED_TRACE("conference " + std::to_string(conference));
  const BaseFiles now = Snapshot(f, conference);
  EXPECT_EQ(now.message.size(), want.message.size());
  EXPECT_TRUE(now.message == want.message) << "message file differs";
  EXPECT_TRUE(now.index == want.index) << "index file differs";
}

std::string TableLine(const std::string& conference_name, const Reply& r) {
  return testing::Padded(conference_name, 25) + "  " + testing::Padded(r.to, 25) + "  " +
         testing::Padded(r.subject, 25) + "\r\n";
}

bool Marked(const UploadFixture& f, int record, int conference) {
  return hostsim::UserMailWaiting(ReadFile(f.UsersFile()), record) ||
         hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), record, conference);
}

TEST(ImportReplies, RegisteredRepliesAreNumberedAfterEachBasesHighWithIndexAndCounters) {
  UploadFixture f;
  const Reply to_anne = To("1", sample::kOtherUser1, "Your question");
  const Reply to_all = To("3", "ALL", "Compilers", std::vector<std::string>(30, "A longer reply line."));
  const Reply unregistered = To("2", sample::kOtherUser2, "Not for this caller");
  const Reply no_text = To("1", "BOB", "Empty", {});
  const BaseFiles b1 = Snapshot(f, 1), b2 = Snapshot(f, 2), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({to_anne, to_all, unregistered, no_text}));

  ImportReplies(f.s);

  EXPECT_TRUE(f.s.reply.PassedIdCheck);
  EXPECT_EQ(f.s.reply.ImportedCount, 3);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {to_anne, no_text}));
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {to_all}));
  ExpectBase(f, 2, testing::Appended(b2.message, b2.index, {}));  // locked, finished, nothing added

  auto back = hostsim::ReadMessageBaseBack(f.Base(1));
  ASSERT_GE(back.Messages.size(), 2u);
  EXPECT_EQ(back.Messages.back().Number, 42);
  EXPECT_EQ(back.Messages.back().Blocks, 1);
  EXPECT_EQ(back.High, 42);

  const std::string& sent = f.link.sent;
  EXPECT_NE(sent.find("Conference                 To                         Subject\r\n"), std::string::npos);
  const auto first = sent.find(TableLine("Registered", to_anne));
  const auto second = sent.find(TableLine("Programming", to_all));
  const auto third = sent.find(TableLine("Registered", no_text));
  EXPECT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos);
  EXPECT_EQ(sent.find("Not for this caller"), std::string::npos);

  EXPECT_TRUE(f.s.host.MailFlagsUpdated);
  EXPECT_TRUE(hostsim::UserMailWaiting(ReadFile(f.UsersFile()), sample::kOtherUser1Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), sample::kOtherUser1Record, 1));
  EXPECT_FALSE(Marked(f, sample::kOtherUser2Record, 2)) << "a skipped reply marks nobody";
}

TEST(ImportReplies, AConferenceComingBackIsLockedAgainAndNumberedAfterItsFirstRun) {
  UploadFixture f;
  const Reply a = To("1", "ALL", "First"), b = To("1", "ALL", "Second");
  const Reply c = To("3", "ALL", "Elsewhere"), d = To("1", "ALL", "Back again", {"x", "y"});
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({a, b, c, d}));

  ImportReplies(f.s);

  EXPECT_EQ(f.s.reply.ImportedCount, 4);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {a, b, d}));
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {c}));
  // Every lock was given back: the bases can be locked again at once.
  for (int conference : {1, 3}) {
    platform::FakeClock clock;
    EXPECT_TRUE(LockMessageBaseAt(clock, f.Base(conference)));
    EXPECT_EQ(clock.waited_ms(), 0);
  }
}

TEST(ImportReplies, AConferenceOutsideTheTableStopsTheImportWithThreeLines) {
  for (const char* conference : {"4", "12", "-1"}) {
    SCOPED_TRACE(std::string("conference ") + conference);
    UploadFixture f;
    const Reply before = To("1", "ALL", "Stored"), bad = To(conference, "ALL", "Nowhere");
    const Reply after = To("3", "ALL", "Never read");
    const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
    f.WriteReplyFile(testing::ReplyFileBytes({before, bad, after}));

    ImportReplies(f.s);

    EXPECT_EQ(f.s.reply.ImportedCount, 1);
    ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {before}));
    EXPECT_EQ(ReadFile(f.Base(3)), b3.message);
    const std::string& sent = f.link.sent;
    EXPECT_NE(sent.find("\r\n Your packet has mail in it for a conference number\r\n"), std::string::npos);
    EXPECT_NE(sent.find(" which is unavailable on this bbs.\r\n"), std::string::npos);
    EXPECT_NE(sent.find(" The highest conference available is # 3!\r\n"), std::string::npos);
  }
}

TEST(ImportReplies, ADamagedReplyStopsTheImportAndNothingOfItIsStored) {
  struct Case {
    const char* what;
    std::string blocks;     // of the damaged reply
    bool last = false;      // the damaged reply ends the file
    std::string tail;       // bytes after the damaged reply
  } cases[] = {
      {"block count 0", "0", false, ""},
      {"blank block count", "      ", false, ""},
      {"negative block count", "-2", false, ""},
      {"block count above 255", "256", false, ""},
      {"blocks past the end of the file", "9", true, ""},
      {"a partial header at the end", "", true, std::string(60, 'Z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UploadFixture f;
    const Reply good = To("1", "ALL", "Before the damage");
    Reply damaged = To("3", "ALL", "Damaged", {"one block"});
    damaged.blocks = c.blocks;
    const Reply next = To("1", "ALL", "After the damage");
    const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
    std::string bytes = c.tail.empty() ? testing::ReplyFileBytes({good, damaged}) : testing::ReplyFileBytes({good});
    if (!c.last) bytes += testing::ReplyBytes(next);
    bytes += c.tail;
    f.WriteReplyFile(bytes);

    ImportReplies(f.s);

    EXPECT_EQ(f.s.reply.ImportedCount, 1);
    ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {good}));
    EXPECT_EQ(ReadFile(f.Base(3)), b3.message);
    EXPECT_EQ(ReadFile(f.Base(3) + ".NDX"), b3.index);
    EXPECT_NE(f.link.sent.find(" Reply #2 in your packet is damaged.\r\n"), std::string::npos) << f.link.sent;
    EXPECT_NE(f.link.sent.find(" It and the replies after it need to be re-sent!\r\n"), std::string::npos);
  }
}

TEST(ImportReplies, AReplyFileForAnotherBbsIsIgnoredWithoutAWord) {
  UploadFixture f;
  const BaseFiles b1 = Snapshot(f, 1);
  f.WriteReplyFile(testing::ReplyFileBytes({To("1", "ALL", "Wrong board")}, "OTHERBBS"));

  ImportReplies(f.s);

  EXPECT_FALSE(f.s.reply.PassedIdCheck);
  EXPECT_EQ(f.s.reply.ImportedCount, 0);
  EXPECT_EQ(ReadFile(f.Base(1)), b1.message);
  EXPECT_EQ(f.link.sent.find("Conference"), std::string::npos);
}

// Another node holds the base of conference 3 while the import runs.
TEST(ImportReplies, ABaseLockedByAnotherProcessStopsTheImportAfterSixTries) {
  UploadFixture f;
  const Reply before = To("1", "ALL", "Stored first");
  const Reply blocked = To("3", "ALL", "Cannot go in"), after = To("1", "ALL", "Not reached");
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({before, blocked, after}));

  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const std::string base3 = f.Base(3);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    platform::File held;
    char c = held.Open(base3, platform::File::Mode::ReadWrite) && held.TryLockRegion(16, 6) ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  const long long waited_before = f.clock.waited_ms();
  ImportReplies(f.s);

  (void)!write(release[1], "x", 1);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(f.s.reply.ImportedCount, 1);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {before}));
  EXPECT_EQ(ReadFile(f.Base(3)), b3.message);
  EXPECT_EQ(ReadFile(f.Base(3) + ".NDX"), b3.index);
  const std::string& sent = f.link.sent;
  const auto at = sent.find("\r\nUnable to LOCK the message file.  Messages to Programming\r\nneed to be re-sent!\r\n");
  ASSERT_NE(at, std::string::npos) << sent;
  EXPECT_NE(sent.find('\a', at), std::string::npos);
  EXPECT_EQ(f.clock.waited_ms() - waited_before, 6000 + 3000);  // six tries, then the pause
  EXPECT_EQ(sent.find("Not reached"), std::string::npos);
}

TEST(ImportReplies, MailWaitingIsMarkedForNamesOfFiveOrMoreWhenTheOptionIsOn) {
  struct Case {
    const char* to;
    bool option;
    bool marked;
  } cases[] = {
      {"ANNE OTHER", true, true},
      {"ANNE O", true, false},      // only a part of the index entry
      {"ANNE", true, false},        // four characters: not looked up
      {"ANNE OTHER", false, false},
      {"anne other", true, true},   // the host's names are upper case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + (c.option ? " with" : " without") + " the option");
    UploadFixture f;
    f.s.config.ReplyImportOption = c.option;
    f.WriteReplyFile(testing::ReplyFileBytes({To("3", c.to, "Mail for you")}));

    ImportReplies(f.s);

    EXPECT_EQ(f.s.reply.ImportedCount, 1);
    EXPECT_EQ(f.s.host.MailFlagsUpdated, c.marked);
    EXPECT_EQ(hostsim::UserMailWaiting(ReadFile(f.UsersFile()), sample::kOtherUser1Record), c.marked);
    EXPECT_EQ(hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), sample::kOtherUser1Record, 3), c.marked);
  }
}


// Conference c's base holding no messages, its numbers used from 1 to high.
void WriteEmptyBaseNumberedTo(UploadFixture& f, int c, std::int32_t high) {
  hostsim::SimBase base;
  base.LowMessage = 1;
  base.HighMessage = high;
  base.ActiveMessages = 0;
  hostsim::WriteMessageBase(f.Base(c), base);
}

// A base whose index position has reached the host's signed 16-bit limit
// cannot take another message: the caller is told, nothing is counted.
TEST(ImportReplies, ABaseThatCannotTakeTheReplyIsReportedNotCounted) {
  UploadFixture f;
  WriteEmptyBaseNumberedTo(f, 1, 32767);
  const Reply stored = To("3", "ALL", "Goes in"), refused = To("1", "ALL", "Cannot go in");
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({stored, refused, To("3", "ALL", "Not reached")}));

  ImportReplies(f.s);

  EXPECT_EQ(f.s.reply.ImportedCount, 1);
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {stored}));
  EXPECT_EQ(ReadFile(f.Base(1)).substr(128), b1.message.substr(128));
  EXPECT_EQ(ReadFile(f.Base(1) + ".NDX"), b1.index);
  EXPECT_NE(f.link.sent.find("\r\nUnable to WRITE the message file.  Messages to Registered\r\nneed to be re-sent!\r\n"),
            std::string::npos)
      << f.link.sent;
  EXPECT_EQ(f.link.sent.find("Cannot go in"), std::string::npos);
}

// The table lines of a run go out together; the caller receives what one
// yellow colour and one line per stored reply would have sent.
TEST(ImportReplies, TheTableReachesBothScreensAsOneLinePerReply) {
  for (bool graphics : {false, true}) {
    SCOPED_TRACE(graphics ? "graphics" : "plain");
    UploadFixture f;
    if (f.s.term.GraphicsMode != graphics) ToggleGraphics(f.s);
    const std::vector<Reply> replies = {To("1", "ALL", "One"), To("1", sample::kOtherUser1, "Two"),
                                        To("3", "ALL", "Three"), To("1", "BOB", "Four")};
    f.WriteReplyFile(testing::ReplyFileBytes(replies));
    const std::size_t sent_before = f.link.sent.size();

    ImportReplies(f.s);

    ASSERT_EQ(f.s.reply.ImportedCount, 4);
    const std::string yellow = graphics ? f.s.term.ColourSequences[static_cast<int>(TextColour::Yellow)] : "";
    if (graphics) {
      ASSERT_FALSE(yellow.empty());
    }
    std::string table;
    for (const Reply& r : replies) table += yellow + TableLine(r.conference == "3" ? "Programming" : "Registered", r);
    const std::string sent = f.link.sent.substr(sent_before);
    const std::string rule = "-------------------------  -------------------------  -------------------------\r\n";
    ASSERT_NE(sent.find(rule), std::string::npos);
    EXPECT_EQ(sent.substr(sent.find(rule) + rule.size()), table);

    // Heading at row 8, the lines below it, the cursor under the last.
    const platform::Screen& screen = f.console.screen();
    for (std::size_t i = 0; i < replies.size(); ++i) {
      const std::string want = TableLine(i == 2 ? "Programming" : "Registered", replies[i]);
      EXPECT_EQ(screen.RowText(10 + static_cast<int>(i)), want.substr(0, want.size() - 2) + " ");
    }
    EXPECT_EQ(screen.row(), 14);
    EXPECT_EQ(screen.col(), 1);
    EXPECT_EQ(f.s.term.WorkText, TableLine("Registered", replies.back()).substr(0, 79));
  }
}

// A base that can take only the first of two replies of a run refuses the
// run as a whole: neither is stored, shown or counted.
TEST(ImportReplies, ARunTheBaseCannotTakeIsRefusedAsAWhole) {
  UploadFixture f;
  WriteEmptyBaseNumberedTo(f, 1, 32766);
  const BaseFiles b1 = Snapshot(f, 1);
  f.WriteReplyFile(testing::ReplyFileBytes({To("1", "ALL", "Would fit"), To("1", "ALL", "Would not")}));

  ImportReplies(f.s);

  EXPECT_EQ(f.s.reply.ImportedCount, 0);
  EXPECT_EQ(ReadFile(f.Base(1)), b1.message);
  EXPECT_EQ(ReadFile(f.Base(1) + ".NDX"), b1.index);
  const std::string& sent = f.link.sent;
  EXPECT_NE(sent.find("\r\nUnable to WRITE the message file.  Messages to Registered\r\nneed to be re-sent!\r\n"),
            std::string::npos);
  EXPECT_EQ(sent.find("Would fit"), std::string::npos);
}

}  // namespace
}  // namespace satchel
