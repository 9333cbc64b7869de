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

}  // namespace
}  // namespace satchel
