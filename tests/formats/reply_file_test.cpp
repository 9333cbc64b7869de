// The reply file: decimal text fields, the header, the identifier check
// and the walk from one reply to the next.
#include "formats/reply_file.h"

#include <gtest/gtest.h>

#include "support/reply_packet.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

// Blanks are skipped wherever they stand, so "1 2" reads as 12 and "- 7" as -7. The first other
// character that is neither a digit nor a leading minus ends the number: "12x4" gives 12 and "+3"
// gives 0, as does a field with no digits.
TEST(ReplyFile, DecimalFieldsReadAsTheHostReadsThem) {
  struct Case {
    const char* field;
    long long value;
  } cases[] = {
      {"3      ", 3},   {"  3    ", 3},    {"-5     ", -5},  {"1 2    ", 12},   {"12x4   ", 12},
      {"       ", 0},   {"", 0},           {"+3     ", 0},   {"- 7    ", -7},   {"255   ", 255},
      {"0000012", 12},  {"9;9    ", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field '") + c.field + "'");
    EXPECT_EQ(DecimalField(c.field), c.value);
  }
}

TEST(ReplyFile, HeaderFieldsComeOutRawForStoringUnchanged) {
  testing::Reply r;
  r.status = '*';
  r.conference = "  3";
  r.to = "ANNE OTHER";
  r.subject = "Twenty-five characters!!!";
  r.reference = "152";
  // Forty lines of 14 characters are at least 560 bytes of text, so the reply spans several blocks
  // and the block count checked below is more than a trivial one.
  r.lines = std::vector<std::string>(40, "a line of text");
  const std::string bytes = testing::ReplyBytes(r);
  const ReplyHeaderFields h = DecodeReplyHeaderFields(std::string_view(bytes).substr(0, 128));
  EXPECT_EQ(h.Status, '*');
  EXPECT_EQ(h.Conference, 3);
  // The date, the time and the sender are not set above; they are the defaults of the Reply
  // helper, and a change to those breaks these lines.
  EXPECT_EQ(h.Date, "12-22-26");
  EXPECT_EQ(h.Time, "10:30");
  // The trailing blanks must survive decoding, since the fields are compared at their full width
  // of 25. The subject fills its field exactly and so has no padding to lose.
  EXPECT_EQ(h.To, testing::Padded("ANNE OTHER", 25));
  EXPECT_EQ(h.From, testing::Padded("JOHN SAMPLE", 25));
  EXPECT_EQ(h.Subject, "Twenty-five characters!!!");
  EXPECT_EQ(h.Reference, 152);
  // The count takes in the header block as well as the text, so it equals the whole length of the
  // reply divided by 128.
  EXPECT_EQ(h.BlockCount, static_cast<long long>(bytes.size() / 128));

  // A short block reads as a blank one, not past its end.
  const ReplyHeaderFields short_one = DecodeReplyHeaderFields("*  2");
  // The four bytes do hold a conference digit, yet the result is 0: a short block is not decoded
  // as far as it goes.
  EXPECT_EQ(short_one.Conference, 0);
  EXPECT_EQ(short_one.BlockCount, 0);
  EXPECT_EQ(short_one.To, std::string(25, ' '));
}

// The identifier may start anywhere as long as all of it lies within the first eight bytes. With
// one blank before it, its seven letters end at byte 8; with seven blanks only the S is inside.
// Further characters after it, as in "SATDEMO1", do not spoil the match.
TEST(ReplyFile, IdentifierIsFoundUpperCasedInTheFirstEightBytes) {
  struct Case {
    std::string first;
    bool ours;
  } cases[] = {
      {"SATDEMO ", true}, {"satdemo ", true}, {" SATDEMO", true}, {"SATDEMO1", true},
      {"OTHERBBS", false}, {"SATDEM  ", false}, {"       SATDEMO", false},  // past byte 8
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("first bytes '" + c.first + "'");
    EXPECT_EQ(IsReplyFileFor(c.first, "SATDEMO"), c.ours);
  }
}

// Each case is a reply file after block 1, and what the walk meets in it:
// the conference of each reply read ('R' steps), then how it ends.
// Block 1 names the board, or the program that wrote the file; the file's
// name has then decided. Less than a block is no reply file at all.
TEST(ReplyFile, TheFirstBlockNamesTheBoardOrTheProducer) {
  struct Case {
    std::string bytes;
    ReplyFileCheck check;
  };
  // The producer's phrase counts in either case but must be whole, so "Produced" alone is another
  // board's block. Length is decided before content: 127 bytes with the right identifier are still
  // too short, while 256 bytes are fine.
  const Case cases[] = {
      {testing::Padded("SATDEMO", 128), ReplyFileCheck::Ours},
      {testing::Padded("Produced by ViSiON/3 BBS", 128), ReplyFileCheck::Ours},
      {testing::Padded("PRODUCED BY another reader", 256), ReplyFileCheck::Ours},
      {testing::Padded("OTHERBBS", 128), ReplyFileCheck::OtherBbs},
      {testing::Padded("Produced", 128), ReplyFileCheck::OtherBbs},
      {"SATDE", ReplyFileCheck::TooShort},
      {testing::Padded("SATDEMO", 127), ReplyFileCheck::TooShort},
      {"", ReplyFileCheck::TooShort},
  };
  testing::ScratchDir dir("satchel-reply");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 30));
    const std::string path = dir.Write("SATDEMO.MSG", c.bytes);
    platform::File file;
    ASSERT_TRUE(file.OpenUntrusted(path));
    EXPECT_EQ(CheckReplyFile(file, "SATDEMO"), c.check);
  }
}

TEST(ReplyFileReader, WalksFromOneReplyToTheNextAndStopsWhereTheFileCannotBeRight) {
  using testing::Reply;
  using testing::ReplyBytes;
  // An empty blocks argument leaves the count that fits the text; any other value goes into the
  // header as written, so that it can contradict the file. With lines of 60 characters, one line
  // fills one text block, three fill two and five fill three.
  auto with_blocks = [](std::string conference, std::string blocks, std::size_t lines = 1) {
    Reply r;
    r.conference = std::move(conference);
    r.blocks = std::move(blocks);
    r.lines = std::vector<std::string>(lines, std::string(60, 'x'));
    return r;
  };
  struct Case {
    const char* label;
    std::string replies;
    std::vector<long long> conferences;  // of the replies read, in order
    ReplyFileReader::Step end;
    // A reply that turns out damaged is counted too: one good reply followed by a header cut short
    // ends at 2, while three good replies and a clean end leave it at 3.
    int last_number;  // ReplyNumber when the walk ends
  };
  // A count of "9" on a two-block reply runs past the file and is damage. "2x" reads as 2, which
  // is the true size of a header and one text block, so that walk ends normally.
  const Case cases[] = {
      {"no replies", "", {}, ReplyFileReader::Step::End, 0},
      {"three of one, three and two blocks",
       ReplyBytes(with_blocks("1", "")) + ReplyBytes(with_blocks("2", "", 5)) + ReplyBytes(with_blocks("3", "", 3)),
       {1, 2, 3}, ReplyFileReader::Step::End, 3},
      {"a header alone", ReplyBytes(with_blocks("4", "", 0)), {4}, ReplyFileReader::Step::End, 1},
      {"a header cut short", ReplyBytes(with_blocks("1", "")) + std::string(100, ' '), {1},
       ReplyFileReader::Step::Damaged, 2},
      {"a block count of 0", ReplyBytes(with_blocks("1", "0")), {}, ReplyFileReader::Step::Damaged, 1},
      {"a negative block count", ReplyBytes(with_blocks("1", "-3")), {}, ReplyFileReader::Step::Damaged, 1},
      {"a block count past the file",
       ReplyBytes(with_blocks("1", "")) + ReplyBytes(with_blocks("2", "9")), {1}, ReplyFileReader::Step::Damaged, 2},
      {"a block count ended by another character", ReplyBytes(with_blocks("5", "2x")), {5},
       ReplyFileReader::Step::End, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::ScratchDir dir("satchel-reply");
    const std::string path = dir.Write("SATDEMO.MSG", testing::Padded("SATDEMO", 128) + c.replies);
    platform::File file;
    ASSERT_TRUE(file.OpenUntrusted(path));
    ReplyFileReader reader(file);
    std::vector<long long> conferences;
    ReplyFileReader::Step step;
    // The loop leaves in step the first result that is not a reply, which is compared with the
    // expected end below.
    while ((step = reader.Next()) == ReplyFileReader::Step::Reply) {
      conferences.push_back(reader.Header().Conference);
      // The header's own block is part of BlockCount, so a count of 4 means 384 bytes of text, and
      // a header alone, with a count of 1, means none.
      EXPECT_EQ(reader.Text().size(), static_cast<std::size_t>(reader.Header().BlockCount - 1) * 128);
    }
    EXPECT_EQ(conferences, c.conferences);
    EXPECT_EQ(step, c.end);
    EXPECT_EQ(reader.ReplyNumber(), c.last_number);
    // This holds after damage as well: Damaged is reported once, and the walk does not try to pick
    // up again further on.
    EXPECT_EQ(reader.Next(), ReplyFileReader::Step::End);  // nothing after the end
  }
}

// The second reply has thirty lines and takes several blocks, so a reader that kept the header in
// the text, or took a block too few or too many, would fail one of the comparisons.
TEST(ReplyFileReader, TheTextIsTheReplysOwnBlocks) {
  testing::Reply first = testing::ReplyTo("1", "ANNE", "One", {"First reply."});
  testing::Reply second = testing::ReplyTo("2", "BOB", "Two", std::vector<std::string>(30, "Second reply line."));
  testing::ScratchDir dir("satchel-reply");
  const std::string path = dir.Write("SATDEMO.MSG", testing::ReplyFileBytes({first, second}));
  platform::File file;
  ASSERT_TRUE(file.OpenUntrusted(path));
  // The identifier comes back as the raw eight bytes, blank included. Reading it first must not
  // shift the walk, which still begins at the first reply.
  EXPECT_EQ(ReplyFileId(file), "SATDEMO ");
  ReplyFileReader reader(file);
  ASSERT_EQ(reader.Next(), ReplyFileReader::Step::Reply);
  EXPECT_EQ(reader.Text(), testing::ReplyText(first.lines));
  ASSERT_EQ(reader.Next(), ReplyFileReader::Step::Reply);
  EXPECT_EQ(reader.Header().To, testing::Padded("BOB", 25));
  EXPECT_EQ(reader.Text(), testing::ReplyText(second.lines));
  EXPECT_EQ(reader.Next(), ReplyFileReader::Step::End);
}

}  // namespace
}  // namespace satchel
