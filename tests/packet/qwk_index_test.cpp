// QWK index records, file names and the removal of an empty index.
#include "packet/qwk_index.h"

#include "packet_fixture.h"

namespace satchel {
namespace {

// Checks the index files that point into MESSAGES.DAT, from the bytes of one record up to the
// files on disk. A record is five bytes, a block number in MBF and then the low byte of the
// conference number. CreatePacketFiles comes first, then one conference index at a time is opened
// and filled, with the personal index open beside it. ClosePacketFiles ends the sequence before
// the files are read.
TEST(IndexRecord, BlockNumberAsMbfAndConferenceByte) {
  struct Case {
    std::int32_t block;
    int conference;
    std::string bytes;
  };
  // The lengths are given because the records contain NUL bytes, which would end a plain literal.
  // Block 10 is 0.625 * 2^4, so its exponent byte is 0x80 + 4 = 0x84, and the fraction without its
  // leading bit gives 0x20.
  const Case cases[] = {
      {1, 0, std::string("\x00\x00\x00\x81\x00", 5)},
      {2, 0, std::string("\x00\x00\x00\x82\x00", 5)},
      {3, 12, std::string("\x00\x00\x40\x82\x0C", 5)},
      {10, 255, std::string("\x00\x00\x20\x84\xFF", 5)},
      {130, 7, std::string("\x00\x00\x02\x88\x07", 5)},
      {1000, 42, std::string("\x00\x00\x7A\x8A\x2A", 5)},
      {2, 256, std::string("\x00\x00\x00\x82\x00", 5)},  // low 8 bits only
  };
  for (const Case& c : cases) EXPECT_EQ(IndexRecord(c.block, c.conference), c.bytes) << c.block;
}

TEST(ConferenceIndexName, ThreeDigitsWithLeadingZeros) {
  const std::pair<int, const char*> cases[] = {
      {0, "000.NDX"}, {7, "007.NDX"}, {42, "042.NDX"}, {123, "123.NDX"}, {300, "300.NDX"}, {514, "514.NDX"}};
  for (const auto& [conference, name] : cases) EXPECT_EQ(ConferenceIndexName(conference), name);
}

class IndexFilesTest : public testing::PacketTest {};

TEST_F(IndexFilesTest, ConferenceIndexKeptWhenUsedRemovedWhenEmpty) {
  OpenPacket packet;
  ASSERT_TRUE(CreatePacketFiles(s, packet));
  ASSERT_TRUE(OpenConferenceIndex(s, packet, 0));
  AppendIndexRecord(packet.ConferenceIndex, 2, 0);
  AppendIndexRecord(packet.PersonalIndex, 2, 0);
  // Opening the next conference's index closes the previous one.
  ASSERT_TRUE(OpenConferenceIndex(s, packet, 12));
  EXPECT_EQ(packet.ConferenceIndexPath, s.config.WorkDirectory + "\\012.NDX");
  // No record was appended for conference 12, so its file is deleted and the remembered path
  // cleared. 000.NDX has a record and stays.
  RemoveEmptyConferenceIndex(packet);
  EXPECT_TRUE(packet.ConferenceIndexPath.empty());
  RemoveEmptyConferenceIndex(packet);  // nothing remembered: nothing happens
  ASSERT_TRUE(ClosePacketFiles(packet));

  EXPECT_EQ(testing::ReadFile(work / "000.NDX"), IndexRecord(2, 0));
  EXPECT_FALSE(testing::fs::exists(work / "012.NDX"));
  EXPECT_EQ(testing::ReadFile(work / "PERSONAL.NDX"), IndexRecord(2, 0));
}

// Unlike a conference index, the personal index is kept at zero length.
TEST_F(IndexFilesTest, EmptyPersonalIndexStaysInThePacket) {
  OpenPacket packet;
  ASSERT_TRUE(CreatePacketFiles(s, packet));
  ASSERT_TRUE(ClosePacketFiles(packet));
  EXPECT_TRUE(testing::fs::exists(work / "PERSONAL.NDX"));
  EXPECT_EQ(testing::fs::file_size(work / "PERSONAL.NDX"), 0u);
  EXPECT_EQ(testing::fs::file_size(work / "MESSAGES.DAT"), 128u);
  // The session still holds the running block after the close: 128 bytes are one block, so the
  // next free one is 2.
  EXPECT_EQ(s.packet.RunningBlock, 2);
}

TEST_F(IndexFilesTest, MissingWorkDirectoryFailsToCreate) {
  s.config.WorkDirectory = (root / "gone").string();
  OpenPacket packet;
  EXPECT_FALSE(CreatePacketFiles(s, packet));
  EXPECT_FALSE(OpenConferenceIndex(s, packet, 0));
  // After a failed open no path may be remembered, so a later removal has nothing to delete.
  EXPECT_TRUE(packet.ConferenceIndexPath.empty());
}

}  // namespace
}  // namespace satchel
