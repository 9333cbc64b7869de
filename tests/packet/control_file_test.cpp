// CONTROL.DAT line by line.
#include "packet/control_file.h"

#include "packet_fixture.h"

namespace satchel {
namespace {

class ControlFileTest : public testing::PacketTest {
 protected:
  ControlFileTest() {
    s.config.BbsName = "The Test Board";
    s.config.BbsCity = "Springfield, IL";
    s.config.BbsPhone = "217-555-0100";
    s.config.SysopName = "Jane Roe";
    s.config.BbsId = "TESTBBS";
    s.config.WelcomeFile = "WELCOME";
    s.config.NewsFile = "NEWS";
    s.config.GoodbyeFile = "GOODBYE";
    s.caller.UserName = "JOHN DOE";  // shorter than its field
    // Six conferences exist, but the scan list picks from them, so an unscanned one in the output
    // would show up as a difference.
    for (int c = 0; c <= 5; ++c) SetConference(c, "", "CONF" + std::to_string(c));
    clock.Set({9, 5, 7});
    clock.SetDate({2027, 2, 3});
  }
};

TEST_F(ControlFileTest, BoardCallerAndConferenceList) {
  s.host.ScanList = {0, 2, 5};
  ASSERT_TRUE(WriteControlFile(s));
  // The line before the first conference holds the number of conferences less one: 0, 2 and 5 are
  // scanned, so it reads 2. After it each conference takes two lines, its number and its name
  // padded to 25 characters. The date is written month first, so the clock set above gives
  // 02-03-2027.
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
      "0\r\n" + PadField("CONF0", 25) + "\r\n" +
      "2\r\n" + PadField("CONF2", 25) + "\r\n" +
      "5\r\n" + PadField("CONF5", 25) + "\r\n" +
      "WELCOME\r\n"
      "NEWS\r\n"
      "GOODBYE\r\n";
  EXPECT_EQ(testing::ReadFile(work / "CONTROL.DAT"), expected);
}

TEST_F(ControlFileTest, SingleConferenceAndEmptyValues) {
  s.host.ScanList = {3};
  s.config.BbsPhone = "";
  const std::string text = ControlFileText(s);
  EXPECT_NE(text.find("Springfield, IL\r\n\r\nJane Roe, Sysop\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n0\r\n0\r\n0\r\n3\r\n" + PadField("CONF3", 25) + "\r\nWELCOME"),
            std::string::npos);
}

}  // namespace
}  // namespace satchel
