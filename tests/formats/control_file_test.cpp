// CONTROL.DAT line by line.
#include "formats/control_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"

namespace satchel {
namespace {

// Compares the text ControlFileText builds with whole files or with runs of neighbouring lines,
// since a reader finds each value by its line position. Board supplies the shared values, and each
// test then sets its own conferences or changes a field.
const std::string kConf0 = PadField("CONF0", 25), kConf2 = PadField("CONF2", 25), kConf5 = PadField("CONF5", 25);

// Leaves conferences empty, which the last test relies on. The one-digit month, day and times show
// the zero padding: 9, 5, 7 becomes 09:05:07.
ControlFileValues Board() {
  ControlFileValues v;
  v.BbsName = "The Test Board";
  v.BbsCity = "Springfield, IL";
  v.BbsPhone = "217-555-0100";
  v.SysopName = "Jane Roe";
  v.BbsId = "TESTBBS";
  v.date = {2027, 2, 3};
  v.time = {9, 5, 7};
  v.UserName = "JOHN DOE";  // shorter than its field
  v.WelcomeFile = "WELCOME";
  v.NewsFile = "NEWS";
  v.GoodbyeFile = "GOODBYE";
  return v;
}

TEST(ControlFile, BoardCallerAndConferenceList) {
  ControlFileValues v = Board();
  v.conferences = {{0, kConf0}, {2, kConf2}, {5, kConf5}};
  // The line before the first conference number holds the count less one, so three conferences
  // give 2.
  const std::string expected =
      "The Test Board\r\n"
      "Springfield, IL\r\n"
      "217-555-0100\r\n"
      "Jane Roe, Sysop\r\n"
      "00001,TESTBBS\r\n"
      "02-03-2027,09:05:07\r\n"
      "JOHN DOE                 \r\n"
      " \r\n"
      "0\r\n"
      "0\r\n"
      "2\r\n"
      "0\r\n" + kConf0 + "\r\n" +
      "2\r\n" + kConf2 + "\r\n" +
      "5\r\n" + kConf5 + "\r\n" +
      "WELCOME\r\n"
      "NEWS\r\n"
      "GOODBYE\r\n";
  EXPECT_EQ(ControlFileText(v), expected);
}

TEST(ControlFile, SingleConferenceAndEmptyValues) {
  ControlFileValues v = Board();
  v.conferences = {{3, "CONF3"}};  // a short name is padded to its field
  v.BbsPhone = "";
  const std::string text = ControlFileText(v);
  // An empty phone keeps its blank line; dropping it would move every later value up by one.
  EXPECT_NE(text.find("Springfield, IL\r\n\r\nJane Roe, Sysop\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n0\r\n0\r\n0\r\n3\r\n" + PadField("CONF3", 25) + "\r\nWELCOME"), std::string::npos);
}

TEST(ControlFile, NamesWiderThanTheirFieldAreCutAndAnEmptyListCountsMinusOne) {
  ControlFileValues v = Board();
  v.UserName = "A NAME OF MORE THAN TWENTY-FIVE CHARACTERS";
  const std::string text = ControlFileText(v);
  // Exactly 25 characters of the name remain, ending in TWENT.
  EXPECT_NE(text.find("\r\nA NAME OF MORE THAN TWENT\r\n \r\n0\r\n0\r\n-1\r\nWELCOME\r\n"), std::string::npos)
      << text;
}

}  // namespace
}  // namespace satchel
