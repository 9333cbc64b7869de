// The export of a conference into MESSAGES.DAT and the index files.
#include "packet/export_conference.h"

#include <map>
#include <set>
#include <vector>

#include "formats/qwk_index.h"
#include "formats/qwk_messages.h"
#include "host/message_base.h"
#include "packet/packet_files.h"
#include "packet_fixture.h"
#include "platform/files.h"
#include "support/packet_text.h"

namespace satchel {
namespace {

using testing::PacketTest;
using testing::PacketText;
using testing::ReadFile;
using testing::TestBase;
using testing::TestMessage;

// This is 17 bytes long, a length that the tests below use as a plain number when they work out
// text sizes and offsets.
const std::string kTag = " \xFE Satchel 1.0 \xFE ";

// The export through real files, as the download drives it.
class ExportTest : public PacketTest {
 protected:
  // The contents are read back after the files are closed. The flag tells a missing conference
  // index from an empty one, which the string alone cannot.
  struct Packet {
    std::string messages, personal, conference_index;
    bool conference_index_exists = false;
  };

  // Builds a packet of one conference from index positions first..last,
  // after captured_before messages of earlier conferences.
  ConferenceExport Run(int conference, std::int32_t first, std::int32_t last, std::int32_t captured_before = 0) {
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a result.
    EXPECT_TRUE(CreatePacketFiles(s, packet_));
    EXPECT_TRUE(OpenConferenceIndex(packet_.ConferenceIndex, s.config.WorkDirectory, conference));
    const ConferenceExport r = ExportConference(s, packet_, conference, first, last, captured_before);
    // The block number is taken while the file is still open; the files are closed before they are
    // read so that all written bytes are on disk.
    running_block = packet_.Messages.RunningBlock();
    if (r.ConfCaptured == 0) RemoveEmptyConferenceIndex(packet_.ConferenceIndex);
    ClosePacketFiles(packet_);
    const auto index = work / ConferenceIndexName(conference);
    out.conference_index_exists = testing::fs::exists(index);
    if (out.conference_index_exists) out.conference_index = ReadFile(index);
    out.messages = ReadFile(work / "MESSAGES.DAT");
    out.personal = ReadFile(work / "PERSONAL.NDX");
    return r;
  }

  // Blocks count from 1, as in the index records: block 2 starts at byte 128. A block that starts
  // past the end of the file makes substr throw.
  std::string Block(std::int32_t block) const {
    return out.messages.substr(static_cast<std::size_t>(block - 1) * 128, 128);
  }

  OpenPacket packet_;
  Packet out;
  std::int32_t running_block = 0;
};

// Block 1 is taken when the file is created. The first message fills blocks 2 to 4, the second 5
// and 6, so the file has 6 blocks and the next free one is 7.
TEST_F(ExportTest, FirstHeaderAtBlockTwoAndNextRecordAfterIt) {
  TestBase base(root / "MAIN");
  TestMessage three{' ', "BOB", "SUE SMITH"};  // a text of two blocks: 3 with the header
  three.text = std::string(200, 'x') + "\xE3";
  base.Add(three);
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(0, base.path());

  const ConferenceExport e = Run(0, 1, 2);
  ASSERT_EQ(e.result, ExportResult::Done);
  ASSERT_EQ(out.conference_index.size(), 10u);
  // The number 2 as a Microsoft Binary Format single has the exponent byte 82 hex and a zero
  // mantissa; the fifth byte is conference 0. The explicit length is needed because the string
  // would otherwise end at its first zero byte.
  EXPECT_EQ(out.conference_index.substr(0, 5), std::string("\x00\x00\x00\x82\x00", 5));
  EXPECT_EQ(MbfToLong(out.conference_index.substr(5, 4)), 5);
  EXPECT_EQ(Block(2).substr(116, 6), "3     ");
  EXPECT_EQ(Block(5)[0], ' ');
  EXPECT_EQ(Block(5).substr(1, 7), "2      ");
  EXPECT_EQ(out.messages.size(), 128u * 6);
  EXPECT_EQ(running_block, 7);
  EXPECT_EQ(e.ConfCaptured, 2);
  EXPECT_EQ(e.LastExported, 2);
  EXPECT_EQ(out.personal.size(), 0u);
}

TEST_F(ExportTest, TextPlusTaglineOfTwoBlocksHasBlockCountThree) {
  s.config.TaglineText = "My BBS";
  TestBase base(root / "MAIN");
  TestMessage m{' ', "BOB", "SUE SMITH"};
  // The text is 227 letters and a line end, 228 bytes. With 5, the 17 of kTag and the 6 of My BBS
  // that makes 256, exactly two blocks. One block too many here would mean that a full last block
  // is padded again.
  m.text = std::string(256 - 5 - 17 - 6 - 1, 'a') + "\xE3";
  base.Add(m);
  base.Write();
  SetConference(0, base.path());
  const ConferenceExport e = Run(0, 1, 1);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(Block(2).substr(116, 6), "3     ");
  EXPECT_EQ(out.messages.size(), 128u * 4);
  EXPECT_EQ(out.messages.substr(out.messages.size() - 6), "My BBS");
}

// Status '*' marks a message that only its addressee gets: the one to JOHN DOE, the caller, is
// exported and the one to BOB is not. A message to @USER@ counts as personal and carries the
// caller's name in the packet.
TEST_F(ExportTest, PersonalMessagesAndUserMacro) {
  TestBase base(root / "MAIN");
  TestMessage to_macro;
  to_macro.to = "@USER@";
  base.Add(to_macro);                                              // block 2
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});                  // block 4
  base.Add(TestMessage{'*', "JOHN DOE", "SUE SMITH"});             // block 6
  base.Add(TestMessage{'*', "BOB", "SUE SMITH"});                  // never
  base.Write();
  // The macro may be replaced in the packet alone, so the host's file is kept here and must be the
  // same byte for byte afterwards.
  const std::string host_before = ReadFile(base.path());
  SetConference(3, base.path());
  s.caller.IncludeAll.on = true;

  const ConferenceExport e = Run(3, 1, 4);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(e.ConfCaptured, 3);
  EXPECT_EQ(e.ConfPersonal, 2);
  EXPECT_EQ(Block(2).substr(21, 25), PadField("JOHN DOE", 25));
  // A personal message has a record in both indexes. Block 4, which is to BOB, is missing here but
  // stands in the conference index.
  EXPECT_EQ(out.personal, IndexRecord(2, 3) + IndexRecord(6, 3));
  EXPECT_EQ(out.conference_index, IndexRecord(2, 3) + IndexRecord(4, 3) + IndexRecord(6, 3));
  EXPECT_EQ(ReadFile(base.path()), host_before);  // still "@USER@"
}

TEST_F(ExportTest, AllFilteredLeavesNoConferenceIndex) {
  TestBase base(root / "MAIN");
  base.Add(TestMessage{'*', "BOB", "SUE SMITH"});
  base.Add(TestMessage{' ', "ALL", "SUE SMITH"});
  base.Write();
  SetConference(7, base.path());
  const ConferenceExport e = Run(7, 1, 2);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(e.ConfCaptured, 0);
  // The export leaves an empty index behind when it captures nothing; Run then deletes it through
  // RemoveEmptyConferenceIndex, as a caller of ExportConference must.
  EXPECT_FALSE(out.conference_index_exists);
  EXPECT_EQ(out.messages.size(), 128u);
}

TEST_F(ExportTest, BrokenEntriesAreSkippedWithoutReadingPastTheFile) {
  TestBase base(root / "MAIN");
  base.AddEntry(0);        // never written
  base.AddEntry(-5);       // removed
  base.AddEntry(99999);    // past the end of the message file
  // The block number has to be taken before AppendRaw moves the end of the file, or the entry
  // would point behind the bad header.
  const std::int32_t zero_count = base.NextBlock();
  Bytes bad(128, ' ');
  bad[9] = 0;  // block count 0
  base.AppendRaw(bad);
  base.AddEntry(zero_count);
  const std::int32_t good = base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  // A last message whose header promises more text than the file holds.
  const std::int32_t torn_block = base.NextBlock();
  Bytes torn(128, ' ');
  torn.replace(1, 4, LongToMbf(good + 1));
  // The header claims 200 blocks, but just 10 bytes of text follow it. AppendRaw adds no padding,
  // so the message file ends in the middle of a block.
  torn[9] = static_cast<char>(200);
  torn.replace(23, 3, "BOB");
  base.AppendRaw(torn + "Cut short\xE3");
  base.AddEntry(torn_block);
  base.Write();
  SetConference(0, base.path());

  // The index has 6 entries and positions up to 9 are asked for. The first four are skipped, and
  // the good message and the torn one are captured.
  const ConferenceExport e = Run(0, 1, 9);
  ASSERT_EQ(e.result, ExportResult::Done);  // also past the end of the index
  EXPECT_EQ(e.ConfCaptured, 2);
  EXPECT_EQ(e.LastExported, good + 1);
  EXPECT_EQ(Block(2).substr(1, 7), PadField(std::to_string(good), 7));
  // Block 1, the good message in blocks 2 and 3 and the torn header in block 4 come first, so the
  // torn text starts at byte 4 * 128 = 512.
  const std::string last_text = out.messages.substr(4 * 128);
  EXPECT_EQ(last_text.substr(0, 10), "Cut short\xE3");
}

TEST_F(ExportTest, UnopenableBaseIsReportedAndNothingWritten) {
  TestBase base(root / "MAIN");
  base.Add(TestMessage{});
  base.Write();
  testing::fs::remove(base.path().string() + ".NDX");
  SetConference(0, base.path());
  SetConference(1, root / "NOWHERE");
  ASSERT_TRUE(CreatePacketFiles(s, packet_));
  // Three ways to have no base: 0 has lost its index file, 1 points to a path that was never
  // created, and 40 was never set up. None of them asks for the scan to stop, so later conferences
  // can still be exported.
  for (int conference : {0, 1, 40}) {
    const ConferenceExport e = ExportConference(s, packet_, conference, 1, 1, 0);
    EXPECT_EQ(e.result, ExportResult::BaseUnavailable) << conference;
    EXPECT_EQ(e.ConfCaptured, 0);
    EXPECT_FALSE(e.ScanStop);
  }
  // Block 2 is still the next one to be written, as right after CreatePacketFiles, so no header
  // was started.
  EXPECT_EQ(packet_.Messages.RunningBlock(), 2);
}

TEST_F(ExportTest, StartsAfterTheLastReadPosition) {
  // Numbers start at 101 here to keep positions and message numbers apart: position 4 is message
  // 104. The range passed in counts positions, while LastExported is a message number.
  TestBase base(root / "MAIN", 101);
  for (int i = 0; i < 5; ++i) base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(0, base.path());
  const ConferenceExport e = Run(0, 4, 5);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(e.ConfCaptured, 2);
  EXPECT_EQ(Block(2).substr(1, 7), "104    ");
  EXPECT_EQ(e.LastExported, 105);
}

TEST_F(ExportTest, MessageLimitCountsEarlierConferencesAndOnlyWrittenMessages) {
  TestBase base(root / "MAIN");
  base.Add(TestMessage{' ', "ALL", "SUE SMITH"});  // filtered: never stops the export
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(0, base.path());
  s.run.MaxMessages = 5;
  // With 3 captured earlier and a limit of 5, two more fit. The filtered message at position 1
  // uses up nothing, so 2 and 3 are written and 4 is not reached.
  const ConferenceExport e = Run(0, 1, 4, 3);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(e.ConfCaptured, 2);
  EXPECT_EQ(e.LastExported, 3);
  EXPECT_TRUE(e.ScanStop);
}

TEST_F(ExportTest, AbortKeyStopsAfterTheCurrentMessage) {
  TestBase base(root / "MAIN");
  for (int i = 0; i < 3; ++i) base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(0, base.path());
  // The key is there before the export starts, yet one message is still written, because the check
  // comes after a message and never cuts one in half.
  console_->PushKey(' ');
  const ConferenceExport e = Run(0, 1, 3);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(e.ConfCaptured, 1);
  EXPECT_TRUE(e.ScanStop);
}

TEST_F(ExportTest, ConferenceAbove255KeepsItsNumberInTheHeader) {
  TestBase base(root / "BIG");
  base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(300, base.path());
  const ConferenceExport e = Run(300, 1, 1);
  ASSERT_EQ(e.result, ExportResult::Done);
  EXPECT_EQ(GetU16(Block(2), 123), 300);
  // The index record has a single byte for the conference, so 300 is cut to 300 - 256 = 44, or 2C
  // hex. The full number survives in the header and in the file name.
  EXPECT_EQ(out.conference_index, std::string("\x00\x00\x00\x82", 4) + '\x2C');
  EXPECT_TRUE(testing::fs::exists(work / "300.NDX"));
}

// Many conferences and messages of every size, read back as a reader would.
TEST_F(ExportTest, SampleLikePacketReadsBackCompletely) {
  s.config.TaglineText = "Sample tagline";
  s.caller.IncludeAll.on = true;
  const int conferences[] = {0, 1, 12};
  std::uint32_t seed = 12345;
  // The fixed seed gives the same messages on each run. The low 8 bits are dropped because they
  // repeat after short cycles in a generator that wraps at 32 bits, and the picks below use
  // remainders.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  std::map<int, int> expected;
  for (int c : conferences) {
    TestBase base(root / ("CONF" + std::to_string(c)));
    for (int i = 0; i < 40; ++i) {
      TestMessage m;
      const unsigned pick = next() % 6;
      m.to = pick == 0 ? "JOHN DOE" : pick == 1 ? "ALL" : "BOB";
      m.status = pick == 2 ? '*' : ' ';
      // Messages 4, 13, 22 and 31 of each conference have a dashed line inside their text. The
      // tagline must still be found at the very end.
      if (i % 9 == 4) m.text += std::string(8, 'T') + "\xE3---\xE3";
      m.text += std::string(next() % (c == 12 ? 32000 : 900), 'q');
      // Of the six picks only 2, a '*' message to BOB, is held back. Mail to ALL counts because
      // IncludeAll is on.
      if (pick != 2) ++expected[c];
      base.Add(m);
    }
    // This unused entry is position 41, the last one asked for below, and must not be counted.
    base.AddEntry(0);
    base.Write();
    SetConference(c, base.path(), "CONF" + std::to_string(c));
  }

  ASSERT_TRUE(CreatePacketFiles(s, packet_));
  std::int32_t captured = 0;
  for (int c : conferences) {
    ASSERT_TRUE(OpenConferenceIndex(packet_.ConferenceIndex, s.config.WorkDirectory, c));
    const ConferenceExport e = ExportConference(s, packet_, c, 1, 41, captured);
    ASSERT_EQ(e.result, ExportResult::Done);
    EXPECT_EQ(e.ConfCaptured, expected[c]);
    // The running sum is handed to the next export as the number captured so far, the value the
    // message limit is measured against.
    captured += e.ConfCaptured;
  }
  ASSERT_TRUE(ClosePacketFiles(packet_));

  const std::string messages = ReadFile(work / "MESSAGES.DAT");
  ASSERT_EQ(messages.size() % 128, 0u);
  std::set<std::int32_t> indexed;
  for (int c : conferences) {
    const std::string ndx = ReadFile(work / ConferenceIndexName(c));
    ASSERT_EQ(ndx.size(), 5u * static_cast<std::size_t>(expected[c]));
    for (std::size_t r = 0; r < ndx.size(); r += 5) {
      const std::int32_t block = MbfToLong(ndx.substr(r, 4));
      // Block 1 belongs to no message, so a record that points below 2 is wrong.
      ASSERT_GE(block, 2);
      ASSERT_LE(static_cast<std::size_t>(block) * 128, messages.size());
      const std::string header = messages.substr(static_cast<std::size_t>(block - 1) * 128, 128);
      EXPECT_EQ(GetU16(header, 123), c);
      EXPECT_EQ(static_cast<unsigned char>(ndx[r + 4]), c);
      EXPECT_EQ(static_cast<unsigned char>(header[122]), 0xE1);
      indexed.insert(block);
    }
  }
  // Walking the file header by header meets exactly the indexed blocks.
  std::size_t walked = 0;
  for (std::size_t block = 2; (block - 1) * 128 < messages.size();) {
    const std::string header = messages.substr((block - 1) * 128, 128);
    // The count includes the header, so adding it leads to the next header: a count of 3 at block
    // 2 leads to block 5. The check for at least 2 also keeps a zero count from looping forever.
    const std::size_t count = std::stoul(TrimField(header.substr(116, 6)));
    ASSERT_GE(count, 2u);
    EXPECT_TRUE(indexed.count(static_cast<std::int32_t>(block))) << block;
    std::string text = TrimField(messages.substr(block * 128, (count - 1) * 128));
    EXPECT_EQ(text.substr(text.size() - 14), "Sample tagline");
    // The text ends with the 14 characters of the tagline, and the 17 of kTag stand directly
    // before them.
    EXPECT_EQ(text.substr(text.size() - 14 - 17, 17), kTag);
    block += count;
    ++walked;
    ASSERT_LE((block - 1) * 128, messages.size());
  }
  EXPECT_EQ(walked, indexed.size());
  // The set swallows duplicates, so this comparison with the captured total also shows that no two
  // index records share a block.
  EXPECT_EQ(walked, static_cast<std::size_t>(captured));
}

// The message file is read through a window: a header that is the last
// block of one window and a text that runs past the end of the next must
// come out as their own fields and bytes, not what the window holds after
// it has moved on.
TEST_F(ExportTest, HeadersAndTextsAcrossTheReadWindowComeOutWhole) {
  constexpr std::int32_t kWindowBlocks = static_cast<std::int32_t>(platform::FileWindow::kDefaultSize / 128);
  TestBase base(root / "MAIN");
  std::vector<TestMessage> added;
  auto add = [&](int text_blocks) {
    const int n = static_cast<int>(added.size());
    TestMessage m{' ', "TO " + std::to_string(n), "FROM " + std::to_string(n), "SUBJECT " + std::to_string(n)};
    m.text.clear();
    // Each block is 127 equal letters and a line end. The letter shifts with the message and the
    // block, so bytes taken from a neighbouring place show up in the comparison.
    for (int b = 0; b < text_blocks; ++b) m.text += std::string(127, static_cast<char>('a' + (n + b) % 26)) + "\xE3";
    added.push_back(m);
    base.Add(m);
  };
  // The first window starts at block 2 with the first header: fill it so
  // that a header is its last block and its text lies in the next window.
  const std::int32_t first_window_end = 2 + kWindowBlocks - 1;
  while (base.NextBlock() + 16 <= first_window_end) add(15);
  // This message takes the blocks that are left, header included. Were the window 64 blocks, it
  // would end at block 65; the loop stops at block 50, and 1 + 14 blocks lead to 65.
  add(first_window_end - base.NextBlock() - 1);
  ASSERT_EQ(base.NextBlock(), first_window_end);
  const std::size_t header_at_end = added.size();
  add(10);  // the second window starts with this text
  const std::int32_t second_window_end = first_window_end + 1 + kWindowBlocks - 1;
  while (base.NextBlock() + 16 <= second_window_end - 3) add(15);
  // The size before the add is the index of the message about to be added, which the failure label
  // uses below.
  const std::size_t text_across = added.size();
  add(20);
  // The message took 21 blocks, so its header lies at NextBlock - 21 and its last text block at
  // NextBlock - 1. The window's end must fall between them, or the test would no longer cover a
  // text across the edge.
  ASSERT_LT(base.NextBlock() - 21, second_window_end);
  ASSERT_GT(base.NextBlock() - 1, second_window_end);
  add(2);
  base.Write();
  SetConference(0, base.path());

  const ConferenceExport e = Run(0, 1, base.count());
  ASSERT_EQ(e.result, ExportResult::Done);
  ASSERT_EQ(e.ConfCaptured, base.count());
  std::size_t at = 128;
  for (std::size_t n = 0; n < added.size(); ++n) {
    const TestMessage& m = added[n];
    ASSERT_LE(at + 128, out.messages.size()) << n;
    const std::string text = PacketText(m.text, s.config.TaglineText);
    // The expected header is built from the values given to add, not read from the base, so a
    // header overwritten by a later window cannot pass.
    MessageHeaderView host;
    host.Number = static_cast<std::int32_t>(n) + 1;
    host.Date = "03-15-26";
    host.Time = "14:30";
    host.From = m.from;
    host.Subject = m.subject;
    const std::string header = QwkHeader(host, m.to, text.size() / 128, 0);
    const std::string label = "message " + std::to_string(n) +
                              (n == header_at_end ? ", header at the window's end" : "") +
                              (n == text_across ? ", text across the window's end" : "");
    EXPECT_EQ(out.messages.substr(at, 128), header) << label;
    EXPECT_EQ(out.messages.substr(at + 128, text.size()), text) << label;
    at += 128 + text.size();
  }
  // The messages must fill the file exactly, with nothing left over after the last.
  EXPECT_EQ(at, out.messages.size());
}

// A packet file that cannot take its bytes stops the export as a failure.
TEST_F(ExportTest, AFailedWriteIsReportedNotDone) {
  TestBase base(root / "MAIN");
  for (int i = 0; i < 3; ++i) base.Add(TestMessage{' ', "BOB", "SUE SMITH"});
  base.Write();
  SetConference(0, base.path());
  ASSERT_TRUE(CreatePacketFiles(s, packet_));
  ASSERT_TRUE(OpenConferenceIndex(packet_.ConferenceIndex, s.config.WorkDirectory, 0));
  packet_.Messages.Close();  // every later write fails
  const ConferenceExport e = ExportConference(s, packet_, 0, 1, 3, 0);
  EXPECT_EQ(e.result, ExportResult::WriteFailed);
  // The first message is already counted when its failure is noticed, and the export ends there
  // without trying the other two. The count is therefore no proof of a written message when the
  // result is WriteFailed.
  EXPECT_EQ(e.ConfCaptured, 1);
  ClosePacketFiles(packet_);
}

}  // namespace
}  // namespace satchel
