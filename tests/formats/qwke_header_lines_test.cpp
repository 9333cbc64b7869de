// The extended header lines at the top of a reply's text.
#include "formats/qwke_header_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace satchel {
namespace {

TEST(QwkeHeaderLines, LinesAtTheTopGoodAndBad) {
  struct Case {
    std::string text;
    std::optional<std::string> to, from, subject;
  };
  // Longer than the 25 characters a header field holds, which these lines can carry in full.
  const std::string long_name = "Bartholomew Fitzgerald-Huntington III";
  // Names match in either case and blanks around the value are dropped. The literal is split
  // before FROM because F is a hex digit and would be read into the escape.
  const Case cases[] = {
      {"To: " + long_name + "\xE3" "Subject: A subject longer than twenty-five\xE3\xE3Hello\xE3", long_name,
       std::nullopt, "A subject longer than twenty-five"},
      {"subject:x\xE3" "FROM:   Someone Else  \xE3to: Bob\xE3", "Bob", "Someone Else", "x"},
      {"Hello\xE3To: Bob\xE3", std::nullopt, std::nullopt, std::nullopt},  // not at the top
      {"To: Bob\xE3To: Carl\xE3", "Bob", std::nullopt, std::nullopt},     // each once
      {"To: Bob", std::nullopt, std::nullopt, std::nullopt},              // not a whole line
      {"To:\xE3", "", std::nullopt, std::nullopt},
      {"Tomorrow: rain\xE3", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QwkeHeaderLines got = ReadQwkeHeaderLines(c.text);
    // An empty string and nullopt differ here: "To:" with nothing after it is present and empty,
    // while a missing or unfinished line gives nullopt.
    EXPECT_EQ(got.to, c.to);
    EXPECT_EQ(got.from, c.from);
    EXPECT_EQ(got.subject, c.subject);
  }
}

TEST(QwkeHeaderLines, AFieldIsCarriedOnlyByAValueThatBeginsWithIt) {
  EXPECT_TRUE(ExtendsField("BARTHOLOMEW FITZGERALD-HU", "Bartholomew Fitzgerald-Huntington"));
  EXPECT_TRUE(ExtendsField("MARY JONES   ", "mary jones"));
  EXPECT_FALSE(ExtendsField("MARY JONES", "whom it may concern at the support desk"));
  EXPECT_FALSE(ExtendsField("MARY JONES", "MARY JON"));
  EXPECT_FALSE(ExtendsField("", "anybody"));  // an empty field is carried by nothing
}

// Each top line that would show a reader another field than the header's
// gets one space before it; the rest of the text is left as it is.
TEST(QwkeHeaderLines, TopLinesNamingAnotherFieldAreKeptFromTheReader) {
  const GuardedFields fields{"JOHN SAMPLE", "ALL", "Meeting"};
  struct Case {
    std::string text;
    std::optional<std::string> guarded;  // nullopt: left as it is
  };
  const Case cases[] = {
      {"From: SAM SYSOP\xE3Hello\xE3", " From: SAM SYSOP\xE3Hello\xE3"},
      {"from:sam sysop", " from:sam sysop"},  // unended, in lower case
      {"From: John Sample, the one and only\xE3Subject: Meeting at noon\xE3To: ALL of you\xE3", std::nullopt},
      {"To: whom it may concern\xE3Subject: Other\xE3" "From: JOHN SAMPLE\xE3\xE3" "Body",
       " To: whom it may concern\xE3 Subject: Other\xE3" "From: JOHN SAMPLE\xE3\xE3" "Body"},
      {"Subject: Meeting\xE3Subject: Fake\xE3", "Subject: Meeting\xE3 Subject: Fake\xE3"},  // a second try
      {"Hello\xE3" "From: SAM SYSOP\xE3", std::nullopt},  // not at the top
      {" From: SAM SYSOP\xE3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GuardHeaderLines(c.text, fields), c.guarded);
  }
  // Only the fields given are looked at; keep_length trades a letter for the space.
  EXPECT_EQ(GuardHeaderLines("To: somebody\xE3" "From: SAM\xE3", GuardedFields{"JOHN", std::nullopt, std::nullopt}, true),
            std::optional<std::string>("To: somebody\xE3 rom: SAM\xE3"));
}

}  // namespace
}  // namespace satchel
