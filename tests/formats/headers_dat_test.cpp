// HEADERS.DAT beside a reply file: the long To and Subject of each reply.
#include "formats/headers_dat.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

// The name in brackets is the key, read as hex: [80] is found under 0x80. Field names match in
// upper or lower case, and blanks around a value are dropped.
TEST(HeadersDat, EachSectionGivesItsMessagesLongFields) {
  const std::string subject(60, 's');
  const std::string text =
      "[80]\r\n"
      "Sender: SOMEBODY\r\n"
      "SUBJECT: " + subject + "  \r\n"
      "Utf8 = false\r\n"
      "Conference: 3\r\n"
      "\r\n"
      "To: outside any section\r\n"
      "[1A0]\n"
      "to:   Bartholomew Fitzgerald-Huntington\n"
      "Conference = seven\n"
      "\n"
      "[not hex]\r\n"
      "To: nobody\r\n"
      "\r\n"
      "[200]\r\n"
      "Subject: the section ends with the file";
  const std::map<long long, HeadersDatFields> got = ReadHeadersDat(text);
  // Four bracketed names give three entries: "not hex" is no number, so the To below it is dropped
  // too.
  ASSERT_EQ(got.size(), 3u);
  const HeadersDatFields& first = got.at(0x80);
  EXPECT_EQ(first.subject, subject);
  // The blank line has ended section 80, so the To after it is not credited to that section.
  EXPECT_EQ(first.to, std::nullopt);
  EXPECT_EQ(first.conference, 3);
  const HeadersDatFields& second = got.at(0x1A0);
  EXPECT_EQ(second.to, "Bartholomew Fitzgerald-Huntington");
  EXPECT_EQ(second.conference, -1) << "a conference that is no number disagrees with every header";
  EXPECT_EQ(got.at(0x200).subject, "the section ends with the file");
  EXPECT_TRUE(ReadHeadersDat("").empty());
}

}  // namespace
}  // namespace satchel
