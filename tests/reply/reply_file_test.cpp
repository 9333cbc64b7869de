// The reply file's fields: decimal text, the header, the identifier check.
#include "reply/reply_file.h"

#include <gtest/gtest.h>

#include "reply_fixture.h"

namespace satchel {
namespace {

// Checks the parsing alone, on strings built in memory with no session or import: first the
// decimal fields, then a whole header block, then the identifier. A number skips blanks wherever
// they stand, may begin with a sign and ends at the first other character, so "1 2" gives 12 while
// "12x4" gives 12 and not 124. A field without digits gives 0.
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
  // Exactly 25 characters, so the field is full and has no blank to mark its end.
  r.subject = "Twenty-five characters!!!";
  r.reference = "152";
  // 40 lines of 14 characters are 560 bytes before line ends, so the text needs several blocks and
  // the count below, which includes the header block, is not trivial.
  r.lines = std::vector<std::string>(40, "a line of text");
  const std::string bytes = testing::ReplyBytes(r);
  ReplyHeader h = DecodeReplyHeader(std::string_view(bytes).substr(0, 128));
  EXPECT_EQ(h.Status, '*');
  EXPECT_EQ(h.Conference, 3);
  EXPECT_EQ(h.Date, "12-22-26");
  EXPECT_EQ(h.Time, "10:30");
  EXPECT_EQ(h.To, testing::Padded("ANNE OTHER", 25));
  EXPECT_EQ(h.From, testing::Padded("JOHN SAMPLE", 25));
  EXPECT_EQ(h.Subject, "Twenty-five characters!!!");
  EXPECT_EQ(h.Reference, 152);
  EXPECT_EQ(h.BlockCount, static_cast<long long>(bytes.size() / 128));

  // A short block reads as blanks, not past its end.
  ReplyHeader short_one = DecodeReplyHeader("*  2");
  EXPECT_EQ(short_one.Conference, 2);
  EXPECT_EQ(short_one.BlockCount, 0);
  EXPECT_EQ(short_one.To, std::string(25, ' '));
}

// The identifier may stand anywhere in the first eight bytes and may be followed by more, so
// "SATDEMO1" matches. After seven blanks only its S falls within them, and that does not.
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

}  // namespace
}  // namespace satchel
