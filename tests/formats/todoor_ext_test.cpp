// TODOOR.EXT as the caller's reader writes it, and what else a caller may send.
#include "formats/todoor_ext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace satchel {
namespace {

using Action = AreaRequest::Action;
using Number = AreaRequest::Number;

// Each request as "select 3 a", "deselect 1 D", "not-a-number x a" ...
std::string Seen(const std::vector<AreaRequest>& requests) {
  std::ostringstream out;
  for (const AreaRequest& r : requests) {
    if (!out.str().empty()) out << ", ";
    switch (r.number) {
      case Number::Good:
        out << (r.action == Action::Select ? "select " : "deselect ") << r.conference;
        break;
      case Number::Negative:
        out << "negative " << r.written;
        break;
      case Number::NotANumber:
        out << "not-a-number " << r.written;
        break;
    }
    out << " " << r.flag;
  }
  return out.str();
}

TEST(ToDoorExt, LinesGoodAndBad) {
  struct Case {
    const char* text;
    const char* seen;
  };
  const Case cases[] = {
      {"AREA 1 D\r\nAREA 6 a\r\n", "deselect 1 D, select 6 a"},  // as MultiMail writes it
      {"AREA 2 p\r\nAREA 3 g\r\n", "select 2 p, select 3 g"},
      {"area 4 a\nArea  5\tD", "select 4 a, deselect 5 D"},  // any case, LF, blanks, no last line end
      {"AREA 7 aD\r\n", "deselect 7 D"},
      {"AREA 1 x\r\nAREA 1\r\nAREA\r\n\r\nRESET 1 a\r\nAREA 1 a b\r\nAREA 1 A\r\n", ""},  // not known: ignored
      {"AREA -2 a\r\nAREA two a\r\nAREA 3x D\r\nAREA - a\r\n",
       "negative -2 a, not-a-number two a, not-a-number 3x D, not-a-number - a"},
      {"AREA 99999999999999999999 a\r\n", "select 1000000000000 a"},  // held far beyond any conference
      {"AREA 1 a\r\nAREA 1 D\r\nAREA 01 D\r\nAREA 2 D\r\n", "select 1 a, deselect 2 D"},  // one line each
      {"AREA 1 a\r\n\x1A", "select 1 a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Seen(ReadToDoorText(c.text)), c.seen) << c.text;
}

TEST(ToDoorExt, NothingPastTheLimitIsRead) {
  // Ignored lines up to ten bytes short of the limit.
  std::string head;
  while (head.size() + 20 <= kToDoorLimit) head += "AREA 1 x\r\n";
  head += std::string(kToDoorLimit - 10 - head.size() - 2, ' ') + "\r\n";
  ASSERT_EQ(head.size(), kToDoorLimit - 10);
  const std::string whole = head + "AREA 2 a\r\n";  // ends at the limit
  EXPECT_EQ(Seen(ReadToDoorText(whole)), "select 2 a");
  EXPECT_EQ(Seen(ReadToDoorText(whole + "AREA 4 a\r\n")), "select 2 a");
  EXPECT_EQ(Seen(ReadToDoorText(head + "AREA 223 a\r\n")), "") << "a line the limit cuts is not read";
}

}  // namespace
}  // namespace satchel
