// The files a packet build starts with: CONTROL.DAT from the session's
// values, MESSAGES.DAT with its producer block and an empty PERSONAL.NDX.
#include "packet/packet_files.h"

#include "packet_fixture.h"

namespace satchel {
namespace {

// Checks the files a packet build starts with by comparing them byte for byte with expected text.
// The session from the fixture supplies configuration, caller, clock and scan list, and
// WriteControlFile turns them into CONTROL.DAT. CreatePacketFiles opens the message file and the
// personal index in an OpenPacket, which ClosePacketFiles must close before the files are read
// back.
class PacketFilesTest : public testing::PacketTest {};

TEST_F(PacketFilesTest, ControlFileFromTheConfigurationTheCallerAndTheScanList) {
  s.config.BbsName = "The Test Board";
  s.config.BbsCity = "Springfield, IL";
  s.config.BbsPhone = "217-555-0100";
  s.config.SysopName = "Jane Roe";
  s.config.BbsId = "TESTBBS";
  s.config.WelcomeFile = "WELCOME";
  s.config.NewsFile = "NEWS";
  s.config.GoodbyeFile = "GOODBYE";
  s.caller.UserName = "JOHN DOE";
  // SetConference stores conference c at table index c + 1, so this loop leaves four entries and
  // conference 9 lies outside the table.
  for (int c = 0; c <= 2; ++c) SetConference(c, "", "CONF" + std::to_string(c));
  clock.Set({9, 5, 7});
  clock.SetDate({2027, 2, 3});
  s.host.ScanList = {0, 2, 9};  // 9 has no entry in the table: a blank name

  ASSERT_TRUE(WriteControlFile(s));
  // The 2 before the first conference is the number of scanned conferences less one: three are in
  // the scan list. Number and name lines then alternate in scan list order.
  const std::string expected = "The Test Board\r\nSpringfield, IL\r\n217-555-0100\r\nJane Roe, Sysop\r\n"
                               "00001,TESTBBS\r\n02-03-2027,09:05:07\r\n" +
                               PadField("JOHN DOE", 25) + "\r\n \r\n0\r\n0\r\n2\r\n0\r\n" + PadField("CONF0", 25) +
                               "\r\n2\r\n" + PadField("CONF2", 25) + "\r\n9\r\n" + std::string(25, ' ') +
                               "\r\nWELCOME\r\nNEWS\r\nGOODBYE\r\n";
  EXPECT_EQ(testing::ReadFile(work / "CONTROL.DAT"), expected);
}

TEST_F(PacketFilesTest, MessagesFileStartsWithTheProducerBlockAndThePersonalIndexEmpty) {
  OpenPacket packet;
  ASSERT_TRUE(CreatePacketFiles(s, packet));
  // The producer block is block 1, so the first message header goes to block 2.
  EXPECT_EQ(packet.Messages.RunningBlock(), 2);
  ASSERT_TRUE(ClosePacketFiles(packet));
  EXPECT_EQ(testing::ReadFile(work / "MESSAGES.DAT"), ProducerBlock());
  EXPECT_TRUE(testing::fs::exists(work / "PERSONAL.NDX"));
  EXPECT_EQ(testing::fs::file_size(work / "PERSONAL.NDX"), 0u);
}

TEST_F(PacketFilesTest, AMissingWorkDirectoryIsReported) {
  s.config.WorkDirectory = (root / "gone").string();
  OpenPacket packet;
  EXPECT_FALSE(WriteControlFile(s));
  EXPECT_FALSE(CreatePacketFiles(s, packet));
  // Closing after a failed create must also work; its result is not checked here.
  ClosePacketFiles(packet);
}

}  // namespace
}  // namespace satchel
