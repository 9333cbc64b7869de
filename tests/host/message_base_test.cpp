// The message base writer: where messages go, what the header holds, the
// refusals, finishing exactly once; and the readers' skipping rules.
#include "host/message_base.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/mbf.h"
#include "host/message_base_format.h"
#include "host_fixture.h"
#include "mkbbs/sim_message_base.h"
#include "support/message_writes.h"

namespace satchel {
namespace {

using testing::ScratchDir;
namespace mb = msgbase;

// A base header block with the given counters, then filler blocks.
Bytes BaseFile(std::int32_t high, std::int32_t low, std::size_t total_bytes, Bytes fourth = Bytes(4, '\0')) {
  // The buffer is never shorter than one block, so the replacements below always fit; the last
  // line cuts it back to the length asked for.
  Bytes f(std::max<std::size_t>(total_bytes, 128), 'x');
  f.replace(0, 4, LongToMbf(high));
  f.replace(4, 4, LongToMbf(low));
  // The active count is derived from the two numbers and stops at zero: 8 and 1 give 8, 0 and 1
  // give 0, while 0 and 0 give 1.
  f.replace(8, 4, LongToMbf(high - low + 1 > 0 ? high - low + 1 : 0));
  f.replace(12, 4, fourth);
  f.replace(16, 6, "LOCKED");
  return f.substr(0, total_bytes);
}

// The block count includes the header block, so the text is one block shorter: 3 blocks carry 256
// bytes. Pass at least 1, since with 0 the length would wrap to a huge size; a test that wants a
// bad count sets it afterwards.
NewMessage Message(int blocks, char fill = 'a') {
  NewMessage m;
  m.Status = ' ';
  m.BlockCount = blocks;
  m.Date = "12-22-26";
  m.Time = "13:45";
  m.To = "ANNE OTHER";
  m.From = "JOHN SAMPLE";
  m.Subject = "Re: Hello";
  m.Text = Bytes(static_cast<std::size_t>(blocks - 1) * 128, fill);
  return m;
}

// Each test gets its own empty directory and a clock at zero waiting time, so waited_ms() counts
// only that test's waits.
class MessageBaseTest : public ::testing::Test {
 protected:
  // The index file is written even when it is empty, so a test that needs the index to be missing
  // has to write its base file directly.
  std::string Base(const Bytes& file, const Bytes& index = "") {
    dir.Write("MSGS.NDX", index);
    return dir.Write("MSGS", file);
  }
  ScratchDir dir;
  platform::FakeClock clock;
};

TEST_F(MessageBaseTest, NextBlockFollowsTheFileLength) {
  const struct {
    std::size_t bytes;
    // Blocks count from 1 and block 1 is the base header, so even an empty file gives 2. A
    // trailing piece of a block is not kept: 1000 bytes are 7 whole blocks and 104 bytes, and the
    // next message starts at block 8, over the piece.
    std::int32_t next;
  } cases[] = {{0, 2}, {128, 2}, {1000, 8}, {1280, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string path = Base(c.bytes ? BaseFile(0, 0, c.bytes) : Bytes());
    auto base = LockMessageBaseAt(clock, path);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->NextBlock(), c.next);
  }
}

TEST_F(MessageBaseTest, AppendsFollowEachOtherWithTheirIndexRecords) {
  // High 8, Low 1: records 1..8 exist; the file ends after block 9.
  std::string path = Base(BaseFile(8, 1, 9 * 128), Bytes(8 * 4, '\0'));
  // The eight zero records matter: with High 8 and Low 1, a shorter index would count as damage
  // and the lock would be refused.
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  ASSERT_EQ(base->NextBlock(), 10);
  EXPECT_EQ(base->IndexRecord(), 9);
  // This message takes blocks 10 to 12 and the next one block 13, which leaves 14 as the next free
  // block and a file of 13 blocks.
  ASSERT_TRUE(AppendMessage(*base, Message(3, 'a')));
  NewMessage second = Message(1);
  second.Reference = 9;
  second.Echo = true;
  second.Status = '*';
  ASSERT_TRUE(AppendMessage(*base, second));
  EXPECT_EQ(base->NextBlock(), 14);
  ASSERT_TRUE(base->Finish());

  Bytes file = dir.Read("MSGS");
  Bytes index = dir.Read("MSGS.NDX");
  ASSERT_EQ(file.size(), 13u * 128);
  ASSERT_EQ(index.size(), 10u * 4);
  // Records count from 1, so record 9 lies at byte 32. It holds the block of the message's header,
  // not the message number.
  EXPECT_EQ(MbfToLong(index.substr(8 * 4, 4)), 10);
  EXPECT_EQ(MbfToLong(index.substr(9 * 4, 4)), 13);

  // Header of message 9 in block 10, its text in blocks 11-12.
  std::string_view h9 = std::string_view(file).substr(9 * 128, 128);
  EXPECT_EQ(MbfToLong(h9.substr(mb::kNumber, 4)), 9);
  EXPECT_EQ(static_cast<unsigned char>(h9[mb::kBlockCount]), 3);
  EXPECT_EQ(file.substr(10 * 128, 256), Bytes(256, 'a'));
  // A message without a reference holds four zero bytes here, not the spaces that fill other
  // unused parts of the header.
  EXPECT_EQ(h9.substr(mb::kReference, 4), Bytes(4, '\0'));
  EXPECT_EQ(h9[mb::kEchoFlag], ' ');

  // Every byte of message 10's header, as the host expects it.
  Bytes expected(128, ' ');
  // The block starts as all spaces, so the comparison also checks the padding after each text
  // field and the unused bytes between fields.
  expected[0] = '*';
  expected.replace(1, 4, LongToMbf(10));
  expected.replace(5, 4, LongToMbf(9));
  expected[9] = 1;
  expected.replace(10, 8, "12-22-26");
  expected.replace(18, 5, "13:45");
  expected.replace(23, 10, "ANNE OTHER");
  expected.replace(58, 11, "JOHN SAMPLE");
  expected.replace(83, 9, "Re: Hello");
  expected[120] = '\xE1';
  expected[121] = 'E';
  EXPECT_EQ(file.substr(12 * 128, 128), expected);

  auto counters = DecodeBaseHeader(file);
  EXPECT_EQ(counters.HighMessage, 10);
  EXPECT_EQ(counters.LowMessage, 1);
  // The base started with 8 active messages, and each append added one.
  EXPECT_EQ(counters.ActiveMessages, 10);
}

TEST_F(MessageBaseTest, IndexPositionComesFromHighAndLow) {
  const struct {
    // The next message's record is High - Low + 2: 160 and 101 give 61, since number 161 is the
    // 61st counted from 101. With 3 and 4 every message has been removed, and the count starts
    // again at record 1.
    std::int32_t high, low, record;
  } cases[] = {{0, 0, 2}, {0, 1, 1}, {10, 1, 11}, {160, 101, 61}, {3, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.high) + "/" + std::to_string(c.low));
    Bytes f = BaseFile(0, 0, 128);
    f.replace(0, 4, LongToMbf(c.high));
    f.replace(4, 4, LongToMbf(c.low));
    // The index holds a record for every number up to High.
    std::string path = Base(f, Bytes(static_cast<std::size_t>(c.record - 1) * 4, '\0'));
    auto base = LockMessageBaseAt(clock, path);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->IndexRecord(), c.record);
    ASSERT_TRUE(AppendMessage(*base, Message(1)));
    base->Finish();
    auto back = hostsim::ReadMessageBaseBack(path);
    ASSERT_EQ(back.IndexRecords, c.record);
    // The file held only its header block, so the new message's header is in block 2 in every
    // case.
    EXPECT_EQ(hostsim::SimMbfValue(dir.Read("MSGS.NDX").substr((c.record - 1) * 4, 4)), 2);
    EXPECT_EQ(back.High, c.high + 1);
  }
}

// A writer stopped between its index records and its header leaves
// records past High; the next append writes over the first of them.
TEST_F(MessageBaseTest, RecordsPastHighLeftByAStoppedAppendAreWrittenOver) {
  Bytes f = BaseFile(0, 0, 3 * 128);
  f.replace(0, 4, LongToMbf(5));
  f.replace(4, 4, LongToMbf(1));
  Bytes index(7 * 4, '\0');
  // Both left-over records point at block 3, the last block of the file. The new message goes to
  // block 4, so a value above 3 in record 6 shows that the old one was replaced.
  index.replace(5 * 4, 4, LongToMbf(3));  // record 6: the stopped append's message 6
  index.replace(6 * 4, 4, LongToMbf(3));  // record 7: its message 7
  const std::string path = Base(f, index);
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->IndexRecord(), 6);
  ASSERT_TRUE(AppendMessage(*base, Message(1)));
  base->Finish();
  const auto back = hostsim::ReadMessageBaseBack(path);
  EXPECT_EQ(back.High, 6);
  EXPECT_GT(hostsim::SimMbfValue(dir.Read("MSGS.NDX").substr(5 * 4, 4)), 3) << "record 6 is the new message's";
}

// Numbered from a header like these, the next message would go over another
// one's index record: the base is given back untouched, at once.
TEST_F(MessageBaseTest, ABaseWhoseHeaderDisagreesWithItsIndexIsNotLockedAndNotChanged) {
  // Each row should fail for one reason only. Low -9 with High 4 spans 14 records, and the index
  // holds all 14, so only the sign of Low is wrong. Low 7 is refused with High 3, although Low 4
  // would pass as a base whose messages are all removed.
  const struct {
    const char* what;
    std::int32_t high, low;
    Bytes index;
  } cases[] = {
      {"High negative", -4, 1, ""},
      {"Low negative", 4, -9, Bytes(14 * 4, '\0')},
      {"Low above High", 3, 7, ""},
      {"High past the index", 10, 1, Bytes(4 * 4, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes f = BaseFile(0, 0, 3 * 128);
    f.replace(0, 4, LongToMbf(c.high));
    f.replace(4, 4, LongToMbf(c.low));
    const std::string path = Base(f, c.index);
    // Waiting cannot mend a damaged header, so this refusal must not use up the retry time that a
    // lock held elsewhere does.
    const long long waited = clock.waited_ms();
    LockFailure failure = LockFailure::None;
    EXPECT_FALSE(LockMessageBaseAt(clock, path, nullptr, &failure));
    EXPECT_EQ(failure, LockFailure::Damaged);
    EXPECT_EQ(clock.waited_ms(), waited) << "not tried again";
    EXPECT_TRUE(dir.Read("MSGS") == f);
    EXPECT_TRUE(dir.Read("MSGS.NDX") == c.index);
    platform::File other;
    ASSERT_TRUE(other.Open(path, platform::File::Mode::ReadWrite));
    // Bytes 16 to 21 are the lock field, the same six bytes that BaseFile fills with LOCKED.
    EXPECT_TRUE(other.TryLockRegion(16, 6)) << "the lock was given back";
  }
}

TEST_F(MessageBaseTest, FinishBlanksTheLockFieldAndKeepsTheFourthCounterBytes) {
  // 00 00 80 A0 is not a whole number MBF can give back unchanged.
  Bytes fourth("\x00\x00\x80\xA0", 4);
  std::string path = Base(BaseFile(5, 1, 6 * 128, fourth), Bytes(5 * 4, '\0'));
  {
    auto base = LockMessageBaseAt(clock, path);
    ASSERT_TRUE(base);
    ASSERT_TRUE(base->Finish());
  }
  Bytes block = dir.Read("MSGS").substr(0, 128);
  EXPECT_EQ(block.substr(12, 4), fourth);
  // BaseFile left LOCKED and then filler in these 112 bytes. Finish turns them all into spaces,
  // even though nothing was appended.
  EXPECT_EQ(block.substr(16), Bytes(112, ' '));
  EXPECT_EQ(MbfToLong(block.substr(0, 4)), 5);
}

TEST_F(MessageBaseTest, AppendRefusesWhatWouldBreakTheBase) {
  // The text must be exactly (blocks - 1) * 128 bytes. The row with 256 blocks has a matching
  // text, so it is refused for the count alone: the header keeps the count in one byte, which ends
  // at 255.
  const struct {
    const char* what;
    int blocks;
    std::size_t text;
  } cases[] = {{"no blocks", 0, 0},          {"256 blocks", 256, 255 * 128},
               {"text too short", 3, 200},   {"text too long", 1, 1},
               {"negative blocks", -1, 0}};
  std::string path = Base(BaseFile(0, 1, 128));
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewMessage m = Message(1);
    m.BlockCount = c.blocks;
    m.Text = Bytes(c.text, 't');
    EXPECT_FALSE(AppendMessage(*base, m));
  }
  EXPECT_TRUE(AppendMessage(*base, Message(255)));  // the largest allowed
  base->Finish();
  // One header block and 255 blocks of message: the refused messages before it left nothing in the
  // file.
  EXPECT_EQ(dir.Read("MSGS").size(), 256u * 128);
  EXPECT_EQ(hostsim::ReadMessageBaseBack(path).High, 1);
  EXPECT_FALSE(AppendMessage(*base, Message(1)));  // finished
}

TEST_F(MessageBaseTest, AppendStopsWhenTheIndexPositionReaches32767) {
  // The index has to hold all 32766 records, or the base would be refused as damaged before the
  // limit is reached.
  std::string path = Base(BaseFile(32766, 1, 128), Bytes(32766 * 4, '\0'));
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->Room(), 1u);
  EXPECT_TRUE(AppendMessage(*base, Message(1)));  // position 32766 -> record 32767
  EXPECT_EQ(base->Room(), 0u);
  EXPECT_FALSE(AppendMessage(*base, Message(1)));
  base->Finish();
  EXPECT_EQ(hostsim::ReadMessageBaseBack(path).High, 32767);
  // The header block and one message; the refused append added no block.
  EXPECT_EQ(dir.Read("MSGS").size(), 2u * 128);
}

TEST_F(MessageBaseTest, ABaseIsFinishedOnceWhenItGoesOutOfScope) {
  std::string path = Base(BaseFile(0, 1, 128));
  {
    auto base = LockMessageBaseAt(clock, path);
    ASSERT_TRUE(base);
    ASSERT_TRUE(AppendMessage(*base, Message(2)));
  }  // no explicit finish: the counters still reach the file, the lock is gone
  EXPECT_EQ(hostsim::ReadMessageBaseBack(path).High, 1);
  auto again = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(again);
  // The second lock was taken without a pause, so the first was released when its scope ended.
  EXPECT_EQ(clock.waited_ms(), 0);
  ASSERT_TRUE(AppendMessage(*again, Message(1)));
  ASSERT_TRUE(again->Finish());
  // A second finish writes nothing: a change made after it survives.
  Bytes changed = dir.Read("MSGS");
  changed.replace(0, 4, LongToMbf(99));
  dir.Write("MSGS", changed);
  EXPECT_TRUE(again->Finish());
  // Destroying the base must not finish it again either: High 99, written from outside, has to
  // survive this too.
  again.reset();
  EXPECT_EQ(hostsim::ReadMessageBaseBack(path).High, 99);
}

TEST_F(MessageBaseTest, AMissingIndexIsCreatedAndAMissingBaseCannotBeLocked) {
  // Written without Base(), which would create an empty index file beside it.
  std::string path = dir.Write("ONLY", BaseFile(0, 1, 128));
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  ASSERT_TRUE(AppendMessage(*base, Message(1)));
  base->Finish();
  EXPECT_EQ(dir.Read("ONLY.NDX").size(), 4u);

  EXPECT_FALSE(LockMessageBaseAt(clock, dir / "NOSUCH"));
  // A base that cannot be opened is retried for the whole six seconds, unlike a damaged one, which
  // is refused at once.
  EXPECT_EQ(clock.waited_ms(), 6000);
}

TEST_F(MessageBaseTest, LockMessageBaseTakesTheConferencePath) {
  testing::HostSession hs;
  std::string path = Base(BaseFile(0, 1, 128));
  hs.s.host.ConferenceTable.resize(4);
  // Conference n is found at table entry n + 1, so conference 2 uses entry 3. In a table of four
  // entries conference 3 would need entry 4, which does not exist. The stored path carries padding
  // that must come off before the file can be opened.
  hs.s.host.ConferenceTable[3].ConfMessagePath = PadField(path, 40) + std::string(2, '\0');
  auto base = LockMessageBase(hs.s.host, hs.s.clock, 2);
  ASSERT_TRUE(base);
  base.reset();
  EXPECT_FALSE(LockMessageBase(hs.s.host, hs.s.clock, 3));   // no such conference
  EXPECT_FALSE(LockMessageBase(hs.s.host, hs.s.clock, -1));
  EXPECT_FALSE(LockMessageBase(hs.s.host, hs.s.clock, 0));   // blank path
}

// ---- readers

TEST_F(MessageBaseTest, ReaderSkipsRemovedBrokenAndEmptyEntries) {
  hostsim::SimBase sim;
  sim.Messages = {{}, {}, {}};
  for (int i = 0; i < 3; ++i) {
    sim.Messages[i].Number = i + 1;
    sim.Messages[i].To = "ALL";
    sim.Messages[i].From = "ANNE OTHER";
    sim.Messages[i].Subject = "Number " + std::to_string(i + 1);
    sim.Messages[i].Text = hostsim::QwkText({"Text " + std::to_string(i + 1)});
  }
  sim.Messages[1].Removed = true;
  sim.Messages[2].Blocks = 0;  // a header that claims no blocks
  hostsim::WriteMessageBase(dir / "B", sim);
  Bytes index = dir.Read("B.NDX");
  index += LongToMbf(500);   // record 4 points far past the end
  index += LongToMbf(-3);    // record 5 negative
  dir.Write("B.NDX", index);

  MessageBaseReader r;
  ASSERT_TRUE(r.Open(dir / "B"));
  EXPECT_EQ(r.Counters().HighMessage, 3);
  // The count comes from the length of the index, not from High, so the two broken records are
  // included.
  EXPECT_EQ(r.IndexRecordCount(), 5);
  auto first = r.MessageAtBlock(r.IndexBlock(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Block, 2);
  EXPECT_EQ(first->Header.Number, 1);
  EXPECT_EQ(first->Header.Subject, "Number 1");
  EXPECT_EQ(first->Header.To, "ALL");
  EXPECT_TRUE(first->Header.Active);
  EXPECT_EQ(TrimField(first->Text), "Text 1\xE3");
  // Records 2 to 5 are the bad entries made above; 6 is past the end of the index, and 0 and -1
  // lie before its first record. All of them must yield no message.
  for (int rec : {2, 3, 4, 5, 6, 0, -1}) {
    SCOPED_TRACE(rec);
    EXPECT_FALSE(r.MessageAtBlock(r.IndexBlock(rec)));
  }
}

TEST_F(MessageBaseTest, ReaderStopsTextAtTheEndOfATornFile) {
  hostsim::SimBase sim;
  sim.Messages.resize(1);
  sim.Messages[0].Number = 1;
  sim.Messages[0].Text = Bytes(3 * 128, 'q');
  hostsim::WriteMessageBase(dir / "T", sim);
  Bytes file = dir.Read("T");
  dir.Write("T", file.substr(0, file.size() - 200));  // last 200 bytes lost

  MessageBaseReader r;
  ASSERT_TRUE(r.Open(dir / "T"));
  auto m = r.MessageAtBlock(r.IndexBlock(1));
  ASSERT_TRUE(m);
  // The header still promises four blocks, its own and three of text. Only 184 of the 384 text
  // bytes are left, and the reader returns just those.
  EXPECT_EQ(m->Header.BlockCount, 4);
  EXPECT_EQ(m->Text, Bytes(3 * 128 - 200, 'q'));

  EXPECT_FALSE(r.Open(dir / "NONE"));
  MessageBaseReader no_index;
  dir.Write("LONE", file);
  // A reader opens a base without its index: it then has no records to look up, but a message can
  // still be read by its block number.
  ASSERT_TRUE(no_index.Open(dir / "LONE"));
  EXPECT_EQ(no_index.IndexRecordCount(), 0);
  EXPECT_FALSE(no_index.MessageAtBlock(no_index.IndexBlock(1)));
  EXPECT_TRUE(no_index.MessageAtBlock(2));
}

TEST(MessageBasePaths, IndexPathAppendsNdx) {
  EXPECT_EQ(IndexPathFor("C:\\BBS\\MAIN\\MSGS"), "C:\\BBS\\MAIN\\MSGS.NDX");
}

// Views of a header read what the decoder reads, short blocks and
// NUL-padded fields included.
TEST(ViewMessageHeader, ReadsWhatTheHostDecoderReads) {
  MessageHeader h;
  h.Status = '*';
  h.Number = 4711;
  h.Reference = 99;
  h.BlockCount = 17;
  h.Date = "03-15-26";
  h.Time = "14:30";
  h.To = "JOHN DOE";
  // This name fills all 25 characters of its field, so no padding marks its end.
  h.From = "A NAME OF TWENTY-FIVE CHS";
  h.Subject = "Re: lunch";
  const Bytes full = EncodeMessageHeader(h);
  Bytes nul_padded = full;
  // The name has 8 characters, so the other 17 of the field become NULs.
  nul_padded.replace(msgbase::kTo + 8, 17, 17, '\0');
  nul_padded[msgbase::kSubject + 9] = '\0';  // a NUL then spaces
  Bytes nameless = full;
  nameless.replace(msgbase::kTo, msgbase::kNameWidth, msgbase::kNameWidth, ' ');
  std::vector<std::pair<std::string, Bytes>> blocks = {
      {"full", full}, {"NUL padded", nul_padded}, {"blank To", nameless}};
  // The cuts fall before, inside and between fields: 7 splits the reference, 10 ends just before
  // the date, 30 splits To, and 107 loses only the last byte of the subject field.
  for (std::size_t cut : {0, 1, 7, 10, 15, 30, 60, 90, 107})
    blocks.emplace_back("cut at " + std::to_string(cut), full.substr(0, cut));

  for (const auto& [label, block] : blocks) {
    // The decoder sets the expected values, so the test demands that both agree on damaged blocks
    // without fixing what those values are.
    const MessageHeader want = DecodeMessageHeader(block);
    const MessageHeaderView got = ViewMessageHeader(block);
    EXPECT_EQ(got.Status, want.Status) << label;
    EXPECT_EQ(got.Number, want.Number) << label;
    EXPECT_EQ(got.Reference, want.Reference) << label;
    EXPECT_EQ(got.BlockCount, want.BlockCount) << label;
    EXPECT_EQ(got.Date, want.Date) << label;
    EXPECT_EQ(got.Time, want.Time) << label;
    EXPECT_EQ(got.To, want.To) << label;
    EXPECT_EQ(got.From, want.From) << label;
    EXPECT_EQ(got.Subject, want.Subject) << label;
  }
}

}  // namespace
}  // namespace satchel
