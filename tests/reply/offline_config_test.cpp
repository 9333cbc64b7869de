// What the import does with the caller's commands: control messages among
// the replies and a TODOOR.EXT beside them change the caller's selection
// and pointers, each with its line in the table, and reach no base.
#include <gtest/gtest.h>

#include <regex>

#include "mkbbs/sim_files.h"
#include "reply/reply_upload.h"
#include "support/reply_import.h"
#include "reply_fixture.h"

namespace satchel {
namespace {

using testing::Reply;
using testing::UploadFixture;

// Strips the colour and cursor sequences, ESC, a bracket, digits or semicolons and one closing
// letter, so "\x1B[1;33mADD" becomes "ADD". The tests can then look for several result lines as
// one unbroken string, although colour sequences go out between them. The regex is static so that
// it is compiled once.
std::string Plain(const std::string& sent) {
  static const std::regex ansi("\x1B\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(sent, ansi, "");
}

// The command travels in the subject and its argument, if it has one, in the first text line. The
// default is one empty line, enough for ADD and DROP, which take no argument.
Reply Command(const std::string& conference, const std::string& subject, std::vector<std::string> lines = {""}) {
  return testing::ReplyTo(conference, "SATCHEL", subject, std::move(lines));
}

std::string Line(const std::string& column, const std::string& to, const std::string& result) {
  return testing::ResultLineText(column, to, result);
}

// A stored reply shows its own subject in the result column, padded to the full 25 characters. The
// result of a command goes to Line unpadded.
std::string StoredLine(const std::string& column, const Reply& r) {
  return Line(column, r.to, testing::Padded(r.subject, 25));
}

// Compares both files of the base byte for byte with the old contents plus the stored replies, in
// that order. An empty list therefore demands that the base is untouched. The caller must read the
// old contents before the import runs, or the comparison starts from the wrong state.
void ExpectBase(const UploadFixture& f, int conference, const testing::BaseFiles& before,
                const std::vector<Reply>& stored) {
  SCOPED_TRACE("conference " + std::to_string(conference));
  const testing::ExpectedBase want = testing::Appended(before.message, before.index, stored);
  const testing::BaseFiles now = testing::ReadBaseFiles(f.Base(conference));
  EXPECT_TRUE(now.message == want.message) << "message file differs";
  EXPECT_TRUE(now.index == want.index) << "index file differs";
}

// ConfLastRead is indexed one higher than the conference number, so conference 0 is read from
// element 1. ConfSelected and ConfRegistered take the number itself.
std::int32_t Pointer(const UploadFixture& f, int conference) { return f.s.host.ConfLastRead[conference + 1]; }

TEST(OfflineConfig, ControlMessagesAreCarriedOutInTheirPlaceAndNeverStored) {
  ImportSummary summary;
  UploadFixture f;
  // Cleared first, so that the ADD below has something to change.
  f.s.host.ConfSelected[3] = false;
  const Reply before = testing::ReplyTo("1", "ALL", "Before", {"Stored."});
  const Reply after = testing::ReplyTo("1", "ALL", "After", {"Stored too."});
  // The first five succeed and the other seven are refused or unknown. "drop", " Reset" and "0  "
  // also show that letter case and surrounding spaces do not matter. The two out-of-range resets
  // are not refused but moved to the nearest limit: 7 becomes 100 and 5000 becomes 41.
  const std::vector<Reply> commands = {
      Command("3", "ADD"),
      Command("1", "drop"),
      Command("0  ", " Reset", {"170"}),
      Command("3", "RESET", {"7"}),       // below Low - 1
      Command("1", "RESET", {"5000"}),    // above High, 41 with the reply before
      Command("2", "ADD"),                // the caller may not use it
      Command("4", "ADD"),                // no such conference
      Command("-1", "DROP"),
      Command("x", "ADD"),
      Command("3", "RESET", {"soon"}),
      Command("3", "RESET", {"-20"}),
      Command("0", "CONFIG"),
  };
  // The commands lie between two stored replies for conference 1. That fixes when they run: the
  // reset to 5000 must stop at 41, the highest number once the first reply is in, and not at a
  // number that counts the last reply too.
  std::vector<Reply> replies = {before};
  replies.insert(replies.end(), commands.begin(), commands.end());
  replies.push_back(after);
  const testing::BaseFiles b0 = testing::ReadBaseFiles(f.Base(0)), b1 = testing::ReadBaseFiles(f.Base(1));
  const testing::BaseFiles b2 = testing::ReadBaseFiles(f.Base(2)), b3 = testing::ReadBaseFiles(f.Base(3));
  f.WriteReplyFile(testing::ReplyFileBytes(replies));

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 2);
  // A refused command is not a reply that failed to be stored, so it must not turn up here either.
  EXPECT_EQ(static_cast<int>(summary.not_stored.size()), 0);
  ExpectBase(f, 1, b1, {before, after});
  // The commands named these three conferences, and none of them may gain a message.
  for (auto [conference, base] : {std::pair{0, &b0}, {2, &b2}, {3, &b3}}) ExpectBase(f, conference, *base, {});

  EXPECT_TRUE(f.s.host.ConfSelected[3]);
  EXPECT_FALSE(f.s.host.ConfSelected[1]);
  EXPECT_TRUE(f.s.host.ConfSelected[0]);
  // The refused ADD must not give the caller access to conference 2 as a side effect.
  EXPECT_FALSE(f.s.host.ConfRegistered[2]);
  EXPECT_EQ(Pointer(f, 0), 170);
  EXPECT_EQ(Pointer(f, 3), 100);
  EXPECT_EQ(Pointer(f, 1), 41);

  const std::string sent = Plain(f.link.sent);
  // One search for all the lines joined together, so it checks their order too and that nothing
  // stands between them. A conference that does not exist is shown by the number or text the
  // caller wrote, after a "#".
  EXPECT_NE(sent.find(StoredLine("Registered", before) +
                      Line("Programming", "SATCHEL", "ADD: added to your packets") +
                      Line("Registered", "SATCHEL", "DROP: dropped from your packets") +
                      Line("Main Board", "SATCHEL", "RESET: last read set to 170") +
                      Line("Programming", "SATCHEL", "RESET: last read set to 100") +
                      Line("Registered", "SATCHEL", "RESET: last read set to 41") +
                      Line("Sysop Talk", "SATCHEL", "ADD: refused: you may not use this conference") +
                      Line("#4", "SATCHEL", "ADD: refused: no such conference") +
                      Line("#-1", "SATCHEL", "DROP: refused: no such conference") +
                      Line("#x", "SATCHEL", "ADD: refused: not a conference number") +
                      Line("Programming", "SATCHEL", "RESET: refused: no message number on its first line") +
                      Line("Programming", "SATCHEL", "RESET: refused: a negative message number") +
                      Line("Main Board", "SATCHEL", "unknown command") + StoredLine("Registered", after)),
            std::string::npos)
      << sent;
  EXPECT_EQ(sent.find("Your packet has mail"), std::string::npos) << "a command is no mail";
}

TEST(OfflineConfig, ToDoorExtChangesTheSelectionAfterTheReplies) {
  ImportSummary summary;
  UploadFixture f;
  // Conferences 0 and 3 start unselected, so the a and p lines have a visible effect.
  f.s.host.ConfSelected[0] = false;
  f.s.host.ConfSelected[3] = false;
  const Reply reply = testing::ReplyTo("1", "ALL", "A reply", {"Stored."});
  f.WriteReplyFile(testing::ReplyFileBytes({reply}));
  // Found in any case, as the reply file is.
  hostsim::WriteBytes(f.Work() + "/todoor.ext",
                      "AREA 0 a\r\nAREA 1 D\r\nAREA 3 p\r\nAREA 3 D\r\nAREA 2 a\r\nAREA 9 g\r\nAREA -3 a\r\n"
                      "AREA three a\r\nAREA 1 x\r\nSOMETHING ELSE\r\n");

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_EQ(summary.imported, 1);
  EXPECT_TRUE(f.s.host.ConfSelected[0]);
  EXPECT_FALSE(f.s.host.ConfSelected[1]);
  EXPECT_TRUE(f.s.host.ConfSelected[3]) << "only the first line for a conference counts";
  // Being selected and registered together is what would put the conference in the caller's reach,
  // so the test fails only if both are set.
  EXPECT_FALSE(f.s.host.ConfSelected[2] && f.s.host.ConfRegistered[2]);
  const std::string sent = Plain(f.link.sent);
  EXPECT_NE(sent.find(StoredLine("Registered", reply) + Line("Main Board", "TODOOR.EXT", "a: added to your packets") +
                      Line("Registered", "TODOOR.EXT", "D: dropped from your packets") +
                      Line("Programming", "TODOOR.EXT", "p: added to your packets with all its mail") +
                      Line("Sysop Talk", "TODOOR.EXT", "a: refused: you may not use this conference") +
                      Line("#9", "TODOOR.EXT", "g: refused: no such conference") +
                      Line("#-3", "TODOOR.EXT", "a: refused: no such conference") +
                      Line("#three", "TODOOR.EXT", "a: refused: not a conference number")),
            std::string::npos)
      << sent;
}

TEST(OfflineConfig, AToDoorExtBesideAReplyFileForAnotherBbsChangesNothing) {
  ImportSummary summary;
  UploadFixture f;
  f.s.host.ConfSelected[3] = false;
  // Both the command inside the packet and the AREA line beside it would select conference 3, so
  // the one check at the end covers both.
  f.WriteReplyFile(testing::ReplyFileBytes({Command("3", "ADD")}, "OTHERBBS"));
  hostsim::WriteBytes(f.Work() + "/TODOOR.EXT", "AREA 3 a\r\n");

  summary = testing::ImportRepliesInWork(f.s);

  EXPECT_FALSE(summary.ours);
  EXPECT_FALSE(f.s.host.ConfSelected[3]);
}

// An extended reader puts fields longer than 25 characters on lines at
// the top of the text: the header takes them, the text keeps them.
TEST(OfflineConfig, TheExtendedHeaderLinesFillToAndSubject) {
  UploadFixture f;
  const std::string long_to = "Bartholomew Fitzgerald-Huntington";
  const std::string long_subject = "A subject that is far longer than the header";
  // The header holds the start of each long field, in another case for To: "BARTHOLOMEW" begins
  // the 33 characters of long_to. That match lets the top lines replace the header fields.
  Reply sent = testing::ReplyTo("1", "BARTHOLOMEW", "A subject that",
                                {"To: " + long_to, "From: Someone Else Entirely", "Subject: " + long_subject, "",
                                 "Hello."});
  // Here "To: nobody" comes after a line of ordinary text, so it is no longer a top line, and the
  // reply must be stored unchanged.
  Reply plain = testing::ReplyTo("3", "ALL", "Plain", {"Hello.", "To: nobody"});
  const testing::BaseFiles b1 = testing::ReadBaseFiles(f.Base(1)), b3 = testing::ReadBaseFiles(f.Base(3));
  f.WriteReplyFile(testing::ReplyFileBytes({sent, plain}));

  testing::ImportRepliesInWork(f.s);

  Reply stored = sent;
  stored.to = long_to;  // cut to 25 by the base
  stored.subject = long_subject;
  // The space in front keeps the line readable but stops it from counting as a From field.
  stored.lines[1] = " From: Someone Else Entirely";  // every reply is the caller's
  ExpectBase(f, 1, b1, {stored});
  ExpectBase(f, 3, b3, {plain});
}

// A top line fills a field only when it carries the header's field whole;
// any other is the letter's own text, and the header stays as written.
TEST(OfflineConfig, ATopLineThatDoesNotCarryTheHeadersFieldIsText) {
  UploadFixture f;
  struct Case {
    Reply sent;
    std::string to, subject;  // stored
  };
  // In the first two cases the top line does not begin with the header's field, so the header
  // stays. In the third the header fields are cut at 25 characters and differ from the top lines
  // in case. They still match, and the stored text is taken from the top line and cut again, "MARY
  // JONES-SMITHERSON-WHITE" ending at "WHI".
  const Case cases[] = {
      {testing::ReplyTo("1", "MARY JONES", "Lunch", {"To: whom it may concern at the support desk", "Hi."}),
       "MARY JONES", "Lunch"},
      {testing::ReplyTo("1", "ALL", "Re: lunch", {"Subject: Dinner instead", "Hi."}), "ALL", "Re: lunch"},
      {testing::ReplyTo("1", "mary jones-smitherson-whi", "Re: a subject that runs o",
                        {"To: MARY JONES-SMITHERSON-WHITE", "subject: re: A subject that runs on and on", "Hi."}),
       "MARY JONES-SMITHERSON-WHI", "re: A subject that runs o"},
  };
  const testing::BaseFiles b1 = testing::ReadBaseFiles(f.Base(1));
  std::vector<Reply> sent, stored;
  for (const Case& c : cases) {
    sent.push_back(c.sent);
    // The copy keeps the text lines, since they stay in the message even when they have filled a
    // field.
    Reply s = c.sent;
    s.to = c.to;
    s.subject = c.subject;
    stored.push_back(s);
  }
  f.WriteReplyFile(testing::ReplyFileBytes(sent));
  testing::ImportRepliesInWork(f.s);
  ExpectBase(f, 1, b1, stored);
}

// A reply already as long as a host message has no room for the space: the
// From line gives up its first letter instead.
TEST(OfflineConfig, AFromLineInAFullLengthReplyLosesALetterInsteadOfGrowingIt) {
  UploadFixture f;
  // 254 * 128 / 64 gives 508 lines. Each is 63 characters and a line end, 64 bytes, so the text
  // fills 254 blocks of 128 exactly, and one more character would need another block.
  std::vector<std::string> lines(254 * 128 / 64, std::string(63, 'x'));
  // 15 characters and 48 spaces make 63, the length of the other lines, so the total stays the
  // same.
  lines.front() = "From: SAM SYSOP" + std::string(48, ' ');
  const Reply sent = testing::ReplyTo("1", "ALL", "Long", lines);
  // Confirms the sizes worked out above, with the header block as the 255th. If the layout
  // changed, the test would otherwise pass without reaching the limit.
  ASSERT_EQ(testing::ReplyBytes(sent).size(), 255u * 128);
  Reply stored = sent;
  stored.lines.front()[0] = ' ';
  const testing::BaseFiles b1 = testing::ReadBaseFiles(f.Base(1));
  f.WriteReplyFile(testing::ReplyFileBytes({sent}));
  testing::ImportRepliesInWork(f.s);
  ExpectBase(f, 1, b1, {stored});
}

}  // namespace
}  // namespace satchel
