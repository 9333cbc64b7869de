// Importing a reply file into the sample node's bases: numbering, index
// records and counters byte for byte, one lock per run of replies, the
// conference and damage checks, a base held by another process, and the
// mail-waiting marks.
#include <gtest/gtest.h>

#include <regex>

#include "host/message_base.h"
#include "mkbbs/sim_host_files.h"
#include "reply/reply_upload.h"
#include "support/lock_holder.h"
#include "support/reply_import.h"
#include "reply_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::Reply;
using testing::UploadFixture;
using testing::ReadFile;

// Runs whole reply files through the import on a fresh sample node for each case, then checks the
// base files, the text sent to the caller, the mail-waiting marks and the sysop's logs. A test
// prepares the bases, takes snapshots, writes the reply file, imports, and compares the result
// with Appended, which works out the expected files from a snapshot and the replies that should be
// stored. A snapshot therefore has to come after the bases are prepared and before the import.
// Expected caller text is mostly built by joining TableLine and SkippedLine, so the order of the
// lines is tested along with their wording.
Reply To(const std::string& conference, const std::string& to, const std::string& subject,
         std::vector<std::string> lines = {"Some text.", "", "Bye"}) {
  return testing::ReplyTo(conference, to, subject, std::move(lines));
}

using testing::BaseFiles;
// Reads both files as they are at the moment of the call, so the same helper serves for the state
// before the import and for the state after it.
BaseFiles Snapshot(const UploadFixture& f, int conference) { return testing::ReadBaseFiles(f.Base(conference)); }

// Sizes are compared first because they print usefully on failure. The contents go through
// EXPECT_TRUE so that a mismatch gives a short message instead of two binary files.
void ExpectBase(const UploadFixture& f, int conference, const testing::ExpectedBase& want) {
  SCOPED_TRACE("conference " + std::to_string(conference));
  const BaseFiles now = Snapshot(f, conference);
  EXPECT_EQ(now.message.size(), want.message.size());
  EXPECT_TRUE(now.message == want.message) << "message file differs";
  EXPECT_TRUE(now.index == want.index) << "index file differs";
}

// Three columns of 25 with two spaces between them make 25 + 2 + 25 + 2 + 25 = 79 characters,
// followed by the line end.
std::string TableLine(const std::string& conference_name, const Reply& r) {
  return testing::Padded(conference_name, 25) + "  " + testing::Padded(r.to, 25) + "  " +
         testing::Padded(r.subject, 25) + "\r\n";
}

// What the caller received, colours left out.
std::string Plain(const std::string& sent) {
  // Matches an escape, a bracket, digits and semicolons, and one closing letter, so ESC[1;33mTo
  // becomes To. Line ends and the bell are kept, and expected texts have to include them.
  static const std::regex ansi("\x1B\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(sent, ansi, "");
}

// The line of a reply not stored, as Plain leaves it.
std::string SkippedLine(const std::string& conference_column, const Reply& r, const std::string& reason) {
  return testing::ResultLineText(conference_column, r.to, "not stored: " + reason);
}

// True when either file carries the mark. EXPECT_FALSE on it thus demands that both are unmarked,
// while a test that needs both marks set has to check the two files separately.
bool Marked(const UploadFixture& f, int record, int conference) {
  return hostsim::UserMailWaiting(ReadFile(f.UsersFile()), record) ||
         hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), record, conference);
}

TEST(ImportReplies, RegisteredRepliesAreNumberedAfterEachBasesHighWithIndexAndCounters) {
  ImportSummary summary;
  UploadFixture f;
  const Reply to_anne = To("1", sample::kOtherUser1, "Your question");
  // Thirty lines of 20 characters and a line end each are 630 bytes, which takes five text blocks
  // of 128, so a reply of several blocks is covered as well.
  const Reply to_all = To("3", "ALL", "Compilers", std::vector<std::string>(30, "A longer reply line."));
  const Reply unregistered = To("2", sample::kOtherUser2, "Not for this caller");
  // A reply without any text is still stored; it is the last message in base 1, read back below
  // with a block count of 1.
  const Reply no_text = To("1", "BOB", "Empty", {});
  const BaseFiles b1 = Snapshot(f, 1), b2 = Snapshot(f, 2), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({to_anne, to_all, unregistered, no_text}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_TRUE(summary.ours);
  EXPECT_EQ(summary.imported, 3);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {to_anne, no_text}));
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {to_all}));
  ExpectBase(f, 2, testing::Appended(b2.message, b2.index, {}));  // locked, finished, nothing added

  auto back = hostsim::ReadMessageBaseBack(f.Base(1));
  ASSERT_GE(back.Messages.size(), 2u);
  // Base 1 takes two replies in this import, numbered 41 and 42, so the last one carries 42 and
  // the base's high number has to agree with it.
  EXPECT_EQ(back.Messages.back().Number, 42);
  EXPECT_EQ(back.Messages.back().Blocks, 1);
  EXPECT_EQ(back.High, 42);

  // Searched with the colours still in, so the heading and each stored reply's line must arrive
  // without a colour code in the middle.
  const std::string& sent = f.link.sent;
  EXPECT_NE(sent.find("Conference                 To                         Subject\r\n"), std::string::npos);
  const auto first = sent.find(TableLine("Registered", to_anne));
  const auto second = sent.find(TableLine("Programming", to_all));
  const auto third = sent.find(TableLine("Registered", no_text));
  EXPECT_NE(first, std::string::npos);
  // A missing second line fails the next comparison, because npos is less than nothing. A missing
  // third line would pass it, which is why third gets its own check against npos.
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos);
  EXPECT_NE(Plain(sent).find(SkippedLine("Sysop Talk", unregistered, "you may not post in this conference")),
            std::string::npos)
      << sent;
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 1);
  // The line for a skipped reply gives its conference, addressee and reason, but not its subject.
  EXPECT_EQ(sent.find("Not for this caller"), std::string::npos);

  EXPECT_TRUE(f.s.host.MailFlagsUpdated);
  EXPECT_TRUE(hostsim::UserMailWaiting(ReadFile(f.UsersFile()), sample::kOtherUser1Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), sample::kOtherUser1Record, 1));
  EXPECT_FALSE(Marked(f, sample::kOtherUser2Record, 2)) << "a skipped reply marks nobody";
}

TEST(ImportReplies, AConferenceComingBackIsLockedAgainAndNumberedAfterItsFirstRun) {
  ImportSummary summary;
  UploadFixture f;
  // The conferences come as 1, 1, 3, 1, which makes three runs. The last one returns to a base
  // that was already finished once.
  const Reply a = To("1", "ALL", "First"), b = To("1", "ALL", "Second");
  const Reply c = To("3", "ALL", "Elsewhere"), d = To("1", "ALL", "Back again", {"x", "y"});
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({a, b, c, d}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 4);
  // The reply d has to follow b directly, which works only if the second run starts from the
  // counters that the first run left in the base.
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {a, b, d}));
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {c}));
  // Every lock was given back: the bases can be locked again at once.
  for (int conference : {1, 3}) {
    platform::FakeClock clock;
    EXPECT_TRUE(LockMessageBaseAt(clock, f.Base(conference)));
    // The clock is new for each base, so zero means that the lock was had without any waiting.
    EXPECT_EQ(clock.waited_ms(), 0);
  }
}

TEST(ImportReplies, AConferenceOutsideTheTableIsNamedAndTheImportGoesOn) {
  ImportSummary summary;
  // The highest conference is 3, so these are the first number past the table, one well past it,
  // and one below it.
  for (const char* conference : {"4", "12", "-1"}) {
    SCOPED_TRACE(std::string("conference ") + conference);
    UploadFixture f;
    const Reply before = To("1", "ALL", "Stored"), bad = To(conference, "ALL", "Nowhere");
    const Reply after = To("3", "ALL", "Stored after"), again = To(conference, "BOB", "Nowhere again");
    const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
    f.WriteReplyFile(testing::ReplyFileBytes({before, bad, after, again}));

    summary = testing::ImportRepliesInWork(f.s);

    EXPECT_EQ(summary.imported, 2);
    EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 2);
    ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {before}));
    ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {after}));
    const std::string sent = Plain(f.link.sent);
    // An unknown conference has no name to show, so its column holds the number, for example
    // "#12".
    const std::string column = std::string("#") + conference;
    // The three lines come once, before the first reply they explain.
    const std::string three = "\r\n Your packet has mail in it for a conference number\r\n"
                              " which is unavailable on this bbs.\r\n"
                              " The highest conference available is # 3!\r\n";
    EXPECT_NE(sent.find(TableLine("Registered", before) + three + SkippedLine(column, bad, "conference unavailable") +
                        TableLine("Programming", after) + SkippedLine(column, again, "conference unavailable")),
              std::string::npos)
        << sent;
    // The notice starts with CR, LF and a space, so its word "Your" is at offset 3. Searching from
    // offset 4 steps over that first copy and finds only a second one.
    EXPECT_EQ(sent.find("Your packet has mail", sent.find(three) + 4), std::string::npos);
  }
}

TEST(ImportReplies, ADamagedReplyStopsTheImportAndNothingOfItIsStored) {
  ImportSummary summary;
  // Each case puts one good reply in front of the damage. Where last is false an intact reply
  // follows it too, which shows that the import stops there instead of looking for the next reply.
  struct Case {
    const char* what;
    std::string blocks;     // of the damaged reply
    bool last = false;      // the damaged reply ends the file
    std::string tail;       // bytes after the damaged reply
  } cases[] = {
      {"block count 0", "0", false, ""},
      {"blank block count", "      ", false, ""},
      {"negative block count", "-2", false, ""},
      {"blocks past the end of the file", "9", true, ""},
      {"too long and past the end of the file", "300", true, ""},
      {"a partial header at the end", "", true, std::string(60, 'Z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UploadFixture f;
    const Reply good = To("1", "ALL", "Before the damage");
    Reply damaged = To("3", "ALL", "Damaged", {"one block"});
    // Only the count in the header is replaced; the text behind it is still one block long. A
    // count of 300 is also over the size limit, but because the file ends first it must be
    // reported as damage, not as too long.
    damaged.blocks = c.blocks;
    const Reply next = To("1", "ALL", "After the damage");
    const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
    // With a tail the damaged reply is not written at all: the 60 tail bytes stand in its place,
    // too few for a 128-byte header.
    std::string bytes = c.tail.empty() ? testing::ReplyFileBytes({good, damaged}) : testing::ReplyFileBytes({good});
    if (!c.last) bytes += testing::ReplyBytes(next);
    bytes += c.tail;
    f.WriteReplyFile(bytes);

    summary = testing::ImportRepliesInWork(f.s);

    EXPECT_EQ(summary.imported, 1);
    ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {good}));
    // Compared with the snapshot itself, so base 3 must be unchanged down to its header, not
    // merely have gained no message.
    EXPECT_EQ(ReadFile(f.Base(3)), b3.message);
    EXPECT_EQ(ReadFile(f.Base(3) + ".NDX"), b3.index);
    // Replies are counted from 1 in packet order, so the one after the good reply is #2.
    EXPECT_NE(Plain(f.link.sent).find(" Reply #2 in your packet is damaged.\r\n"), std::string::npos) << f.link.sent;
    EXPECT_NE(Plain(f.link.sent).find(" It and the replies after it need to be re-sent!\r\n"), std::string::npos);
  }
}

TEST(ImportReplies, AReplyFileForAnotherBbsIsIgnoredWithoutAWord) {
  ImportSummary summary;
  UploadFixture f;
  const BaseFiles b1 = Snapshot(f, 1);
  f.WriteReplyFile(testing::ReplyFileBytes({To("1", "ALL", "Wrong board")}, "OTHERBBS"));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_FALSE(summary.ours);
  EXPECT_EQ(summary.imported, 0);
  EXPECT_EQ(ReadFile(f.Base(1)), b1.message);
  // "Conference" is the first word of the table heading, so its absence shows that not even an
  // empty table was sent.
  EXPECT_EQ(Plain(f.link.sent).find("Conference"), std::string::npos);
}

// A reply longer than a host message holds is named; the file says where
// the next one starts, and the import goes on there.
TEST(ImportReplies, AReplyTooLongForTheBaseIsNamedAndTheNextOneStored) {
  ImportSummary summary;
  UploadFixture f;
  const Reply before = To("3", "ALL", "Before");
  // 255 text blocks of 127 characters and a line end each: 256 in all.
  const Reply too_long = To("3", sample::kOtherUser1, "Long", std::vector<std::string>(255, std::string(127, 'x')));
  const Reply after = To("3", "ALL", "After");
  const BaseFiles b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({before, too_long, after}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 2);
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 1);
  // The refused reply uses up no number: before and after are stored next to each other, as if it
  // had not been in the file.
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {before, after}));
  EXPECT_NE(Plain(f.link.sent).find(TableLine("Programming", before) + SkippedLine("Programming", too_long, "too long") +
                             TableLine("Programming", after)),
            std::string::npos)
      << f.link.sent;
}

// Another node holds the base of conference 3 while the import runs.
TEST(ImportReplies, ABaseLockedByAnotherProcessIsTriedSixTimesAndTheOtherBasesStillStore) {
  ImportSummary summary;
  UploadFixture f;
  const Reply before = To("1", "ALL", "Stored first");
  const Reply blocked = To("3", "ALL", "Cannot go in"), after = To("1", "ALL", "Stored after");
  const Reply blocked_again = To("3", "BOB", "Not tried again");
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({before, blocked, after, blocked_again}));

  const std::string base3 = f.Base(3);
  // The returned pointer owns the open file, and the lock lasts as long as that file stays open.
  // Null reports that the open or the lock failed.
  testing::LockHolder holder([&]() -> std::shared_ptr<void> {
    auto held = std::make_shared<platform::File>();
    return held->Open(base3, platform::File::Mode::ReadWrite) && held->TryLockRegion(16, 6) ? held : nullptr;
  });
  // Without the foreign lock the import would simply store everything, so there is no point in
  // going on.
  ASSERT_TRUE(holder.held());

  // Only the time spent in the import counts. The expected 9000 ms are 6000 for the tries and 3000
  // for the pause; trying again for blocked_again would push the total higher.
  const long long waited_before = f.clock.waited_ms();
  summary = testing::ImportRepliesInWork(f.s);

  holder.Release();
  EXPECT_EQ(summary.imported, 2);
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 2);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {before, after}));
  EXPECT_EQ(ReadFile(f.Base(3)), b3.message);
  EXPECT_EQ(ReadFile(f.Base(3) + ".NDX"), b3.index);
  const std::string sent = Plain(f.link.sent);
  // This notice comes once, ahead of the first blocked reply. The second blocked reply gets only
  // its own line.
  const std::string failure =
      "\r\nUnable to LOCK the message file.  Messages to Programming\r\nneed to be re-sent!\r\n\a";
  EXPECT_NE(sent.find(TableLine("Registered", before) + failure +
                      SkippedLine("Programming", blocked, "base locked by another node") +
                      TableLine("Registered", after) +
                      SkippedLine("Programming", blocked_again, "base locked by another node")),
            std::string::npos)
      << sent;
  // Six tries and the pause once: the base is not tried again.
  EXPECT_EQ(f.clock.waited_ms() - waited_before, 6000 + 3000);
  // The sysop reads which base and why, once.
  const std::string log = f.ErrorLog("locking the message base");
  // The whole entry is compared, so a second report for blocked_again would fail here.
  EXPECT_EQ(log, " locking the message base C:\\BBS\\MSGS\\PROG (conference 3): another node held its lock "
                            "through every try\r\n")
      << log;
}

TEST(ImportReplies, MailWaitingIsMarkedForNamesOfFiveOrMoreWhenTheOptionIsOn) {
  ImportSummary summary;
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

    summary = testing::ImportRepliesInWork(f.s);

    // The reply is stored in every case; the name and the option decide only about the marks.
    EXPECT_EQ(summary.imported, 1);
    // The session flag, the user record and the conference record have to agree: all three are set
    // or none is.
    EXPECT_EQ(f.s.host.MailFlagsUpdated, c.marked);
    EXPECT_EQ(hostsim::UserMailWaiting(ReadFile(f.UsersFile()), sample::kOtherUser1Record), c.marked);
    EXPECT_EQ(hostsim::ConferenceMailWaiting(ReadFile(f.UsersInfo()), sample::kOtherUser1Record, 3), c.marked);
  }
}


// Conference c's base holding no messages, its numbers used from 1 to high.
void WriteEmptyBaseNumberedTo(UploadFixture& f, int c, std::int32_t high) {
  hostsim::SimBase base;
  base.LowMessage = 1;
  // With Low at 1 a message's index position equals its number, so high alone sets the room left:
  // 32766 leaves space for one more message and 32767 for none.
  base.HighMessage = high;
  base.ActiveMessages = 0;
  hostsim::WriteMessageBase(f.Base(c), base);
}

// A base whose index position has reached the host's signed 16-bit limit
// takes no more: its replies are named, the others stored, and the sysop's
// log names the base once.
TEST(ImportReplies, ABaseAtItsLimitNamesItsRepliesAndTheOthersAreStored) {
  ImportSummary summary;
  UploadFixture f;
  WriteEmptyBaseNumberedTo(f, 1, 32767);
  const Reply stored = To("3", "ALL", "Goes in"), refused = To("1", "ALL", "Cannot go in");
  const Reply later = To("3", "ALL", "Goes in too"), refused_again = To("1", "BOB", "Nor this");
  // Taken after the base was rewritten above; an earlier snapshot would describe the sample base
  // instead.
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({stored, refused, later, refused_again}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 2);
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 2);
  ExpectBase(f, 3, testing::Appended(b3.message, b3.index, {stored, later}));
  // The first 128 bytes, the base's header, are left out of the comparison. Everything behind them
  // and the whole index must be as before.
  EXPECT_EQ(ReadFile(f.Base(1)).substr(128), b1.message.substr(128));
  EXPECT_EQ(ReadFile(f.Base(1) + ".NDX"), b1.index);
  EXPECT_NE(Plain(f.link.sent).find(TableLine("Programming", stored) + SkippedLine("Registered", refused, "base full") +
                             TableLine("Programming", later) + SkippedLine("Registered", refused_again, "base full")),
            std::string::npos)
      << f.link.sent;
  // A full base is a refusal known before writing, so the caller must not be told of a failed
  // write.
  EXPECT_EQ(Plain(f.link.sent).find("Unable to WRITE"), std::string::npos);
  const std::string line = "      Message base of Registered is full";
  // The text is 40 characters long, so 22 spaces fill it to 62 before the line end. Comparing the
  // whole log also proves that the second refusal added no line.
  EXPECT_EQ(ReadFile(f.CallerLogPath()), line + std::string(62 - line.size(), ' ') + "\r\n");
}

// The table lines of a run go out together; the caller receives what one
// yellow colour and one line per stored reply would have sent.
TEST(ImportReplies, TheTableReachesBothScreensAsOneLinePerReply) {
  ImportSummary summary;
  for (bool graphics : {false, true}) {
    SCOPED_TRACE(graphics ? "graphics" : "plain");
    UploadFixture f;
    // Toggles only when the fixture's mode differs from the wanted one, so the test does not
    // depend on the mode it starts in.
    if (f.s.term.GraphicsMode != graphics) ToggleGraphics(f.s);
    // The first two replies form one run, so this covers lines that go out together as well as
    // runs of a single reply.
    const std::vector<Reply> replies = {To("1", "ALL", "One"), To("1", sample::kOtherUser1, "Two"),
                                        To("3", "ALL", "Three"), To("1", "BOB", "Four")};
    f.WriteReplyFile(testing::ReplyFileBytes(replies));
    // Taken after the toggle, so that anything the toggle sends stays out of the comparison.
    const std::size_t sent_before = f.link.sent.size();

    summary = testing::ImportRepliesInWork(f.s);

    ASSERT_EQ(summary.imported, 4);
    const std::string yellow = graphics ? f.s.term.ColourSequences[static_cast<int>(TextColour::Yellow)] : "";
    if (graphics) {
      // With an empty colour sequence the graphics case would expect the same bytes as the plain
      // one and prove nothing about colour.
      ASSERT_FALSE(yellow.empty());
    }
    std::string table;
    for (const Reply& r : replies) table += yellow + TableLine(r.conference == "3" ? "Programming" : "Registered", r);
    const std::string sent = f.link.sent.substr(sent_before);
    const std::string rule = "-------------------------  -------------------------  -------------------------\r\n";
    ASSERT_NE(sent.find(rule), std::string::npos);
    // Everything after the rule must equal the table, colours included, so an extra colour code or
    // any trailing text fails.
    EXPECT_EQ(sent.substr(sent.find(rule) + rule.size()), table);

    // Heading at row 8, the lines below it, the cursor under the last.
    const platform::Screen& screen = f.console.screen();
    for (std::size_t i = 0; i < replies.size(); ++i) {
      const std::string want = TableLine(i == 2 ? "Programming" : "Registered", replies[i]);
      // The line end is cut off and one space added, because the 79 characters of a table line
      // leave the last of the 80 screen columns blank.
      EXPECT_EQ(screen.RowText(10 + static_cast<int>(i)), want.substr(0, want.size() - 2) + " ");
    }
    // The four replies fill rows 10 to 13, which puts the cursor on row 14.
    EXPECT_EQ(screen.row(), 14);
    EXPECT_EQ(screen.col(), 1);
  }
}

// A base that can take only the first of two replies of a run stores that
// one and names the other; its addressee alone is marked.
TEST(ImportReplies, ABaseWithRoomForPartOfARunTakesWhatFits) {
  ImportSummary summary;
  UploadFixture f;
  f.s.config.ReplyImportOption = true;
  // The last number used is 32766, so the first reply takes 32767 and the second would need 32768,
  // one more than a signed 16-bit value holds.
  WriteEmptyBaseNumberedTo(f, 1, 32766);
  const BaseFiles b1 = Snapshot(f, 1);
  const Reply fits = To("1", sample::kOtherUser1, "Would fit"), over = To("1", sample::kOtherUser2, "Would not");
  f.WriteReplyFile(testing::ReplyFileBytes({fits, over}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 1);
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 1);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {fits}));
  EXPECT_NE(Plain(f.link.sent).find(TableLine("Registered", fits) + SkippedLine("Registered", over, "base full")),
            std::string::npos)
      << f.link.sent;
  EXPECT_TRUE(Marked(f, sample::kOtherUser1Record, 1));
  EXPECT_FALSE(Marked(f, sample::kOtherUser2Record, 1)) << "a reply not stored marks nobody";
}

// A base whose header disagrees with its index is named once, left exactly
// as it was, and the import goes on with the other conferences.
TEST(ImportReplies, ADamagedBaseIsNamedOnceAndLeftAsItWas) {
  ImportSummary summary;
  UploadFixture f;
  hostsim::SimBase damaged;  // Low above High: the next append would go to record 1
  damaged.LowMessage = 50;
  damaged.HighMessage = 40;
  damaged.ActiveMessages = 0;
  hostsim::WriteMessageBase(f.Base(3), damaged);
  const Reply first = To("3", "ALL", "Into the damage"), other = To("1", "ALL", "Elsewhere");
  const Reply second = To("3", "BOB", "Again");
  // Base 3 is read here with its damage already in place, since that damaged state is what the
  // import must leave alone.
  const BaseFiles b1 = Snapshot(f, 1), b3 = Snapshot(f, 3);
  f.WriteReplyFile(testing::ReplyFileBytes({first, other, second}));
  const long long waited_before = f.clock.waited_ms();

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 1);
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 2);
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {other}));
  // Unlike the full base, a damaged one is compared whole: even its header must not be rewritten.
  EXPECT_TRUE(ReadFile(f.Base(3)) == b3.message);
  EXPECT_TRUE(ReadFile(f.Base(3) + ".NDX") == b3.index);
  EXPECT_NE(Plain(f.link.sent).find("\r\nThe message base of Programming is damaged; messages to Programming need to be\r\n"
                             "re-sent!\r\n\a" +
                             SkippedLine("Programming", first, "base damaged") + TableLine("Registered", other) +
                             SkippedLine("Programming", second, "base damaged")),
            std::string::npos)
      << f.link.sent;
  EXPECT_EQ(f.clock.waited_ms() - waited_before, 3000) << "the pause once, no tries";
  const std::string log = f.ErrorLog("locking the message base");
  EXPECT_EQ(log, " locking the message base C:\\BBS\\MSGS\\PROG (conference 3): its header disagrees with "
                            "its index (satchel --check names what is wrong)\r\n")
      << log;
}

// Whoever a reply says it is from, it is stored as the caller's; every
// other field is kept.
TEST(ImportReplies, TheStoredFromIsAlwaysTheCallersName) {
  ImportSummary summary;
  UploadFixture f;
  Reply forged = To("1", sample::kOtherUser1, "Private word", {"From the sysop, honest."});
  forged.from = sample::kSysopName;
  // Status and reference are set to values that the stored copy must still show, so replacing the
  // sender cannot quietly reset the fields around it.
  forged.status = '*';
  forged.reference = "12";
  Reply blank = To("1", "ALL", "No sender");
  blank.from = "";
  const BaseFiles b1 = Snapshot(f, 1);
  f.WriteReplyFile(testing::ReplyFileBytes({forged, blank}));

  summary = testing::ImportRepliesInWork(f.s);

  ASSERT_EQ(summary.imported, 2);
  // The expected replies are copies in which only the sender differs. The blank sender has to be
  // filled in just as the forged one is replaced.
  Reply as_stored = forged, blank_stored = blank;
  as_stored.from = blank_stored.from = sample::kCallerName;
  ExpectBase(f, 1, testing::Appended(b1.message, b1.index, {as_stored, blank_stored}));
}

// A caller who has not joined a public conference open to their level may
// post there, whatever they did before in the session.
TEST(ImportReplies, APublicConferenceIsUsableWithoutAScanFirst) {
  ImportSummary summary;
  UploadFixture f;
  // Guards the premise: if the sample caller were already registered in conference 0, the test
  // would pass without showing anything.
  ASSERT_FALSE(f.s.host.ConfRegistered[0]);
  const Reply to_main = To("0", "ALL", "Upload first");
  const BaseFiles b0 = Snapshot(f, 0);
  f.WriteReplyFile(testing::ReplyFileBytes({to_main}));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 1);
  ExpectBase(f, 0, testing::Appended(b0.message, b0.index, {to_main}));
}

}  // namespace
}  // namespace satchel
