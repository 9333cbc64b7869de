// The import's table on the caller's page: it pauses at the page length,
// and the answer at the pause decides how the rest of it is shown.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/reply_import.h"
#include "reply_fixture.h"

namespace satchel {
namespace {

using testing::Reply;
using testing::UploadFixture;

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string Plain(const std::string& sent) {
  static const std::regex ansi("\x1B\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(sent, ansi, "");
}

Reply To(const std::string& conference, const std::string& to, const std::string& subject) {
  return testing::ReplyTo(conference, to, subject, {"Some text."});
}

// On a page of 6 lines the table pauses after 5; Enter goes on, D goes
// on without pausing, N shows no more of the table: whatever the answer,
// every reply is stored and the screens come back to no pausing after it.
TEST(ImportReplies, TheTablePausesAtThePageLengthAndTheAnswerDecidesTheRest) {
  ImportSummary summary;
  const struct {
    const char* name;
    std::string typed;
    int page, pauses, lines;
  } cases[] = {
      {"Enter at each page", "\r\r\r", 6, 2, 12},
      {"D at the first", "D", 6, 1, 12},
      {"N at the first", "N", 6, 1, 3},
      {"a page length of 0", "", 0, 0, 12},
      {"a page length of 2", "", 2, 0, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UploadFixture f;
    f.s.caller.PageLength = static_cast<std::int16_t>(c.page);
    std::vector<Reply> replies;
    for (int i = 0; i < 12; ++i) replies.push_back(To("1", "ALL", "Row " + std::to_string(i)));
    f.WriteReplyFile(testing::ReplyFileBytes(replies));
    f.link.Type(c.typed);
    summary = testing::ImportRepliesInWork(f.s);
    EXPECT_FALSE(f.s.run.SessionEnding);
    EXPECT_EQ(summary.imported, 12);
    const std::string sent = Plain(f.link.sent);
    EXPECT_EQ(CountOf(sent, "More Y,n, (D)=Don't Stop? "), c.pauses);
    EXPECT_EQ(CountOf(sent, "Registered                 ALL"), c.lines);
    EXPECT_FALSE(f.s.term.NonStop);
    EXPECT_EQ(f.s.term.LineCount, 1);
  }
}

}  // namespace
}  // namespace satchel
