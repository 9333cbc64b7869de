// QWK index records, file names and the removal of an empty index.
#include "formats/qwk_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;

TEST(IndexRecord, BlockNumberAsMbfAndConferenceByte) {
  struct Case {
    std::int32_t block;
    int conference;
    std::string bytes;
  };
  // Three mantissa bytes, lowest first, then the exponent and the conference. 10 is 0.625 times 2
  // to the 4th, so the exponent byte is 0x80 + 4 = 0x84; the mantissa's leading 1 is not stored,
  // which leaves 0x20. The lengths are given because the records contain NUL bytes.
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
  // Three digits are a minimum filled with zeros. Conferences above 255 keep their full number in
  // the name, although the record's own byte holds just the low 8 bits.
  const std::pair<int, const char*> cases[] = {
      {0, "000.NDX"}, {7, "007.NDX"}, {42, "042.NDX"}, {123, "123.NDX"}, {300, "300.NDX"}, {514, "514.NDX"}};
  for (const auto& [conference, name] : cases) EXPECT_EQ(ConferenceIndexName(conference), name);
}

TEST(IndexFiles, ConferenceIndexKeptWhenUsedRemovedWhenEmpty) {
  ScratchDir work("satchel-index");
  BufferedWriter personal;
  ConferenceIndexFile index;
  ASSERT_TRUE(OpenPersonalIndex(personal, work.path()));
  ASSERT_TRUE(OpenConferenceIndex(index, work.path(), 0));
  AppendIndexRecord(index.Out, 2, 0);
  // The personal index is a plain writer that stays open while the conference index moves on from
  // one conference to the next.
  AppendIndexRecord(personal, 2, 0);
  // Opening the next conference's index closes the previous one.
  ASSERT_TRUE(OpenConferenceIndex(index, work.path(), 12));
  // The path has no separator at its end, so a backslash is put in before the name.
  EXPECT_EQ(index.Path, work.path() + "\\012.NDX");
  // No record went into 012.NDX, so the file is deleted and its path forgotten.
  RemoveEmptyConferenceIndex(index);
  EXPECT_TRUE(index.Path.empty());
  RemoveEmptyConferenceIndex(index);  // nothing remembered: nothing happens
  ASSERT_TRUE(personal.Close());

  // 000.NDX can be read here because opening conference 12 closed it. Its record also kept it from
  // counting as empty.
  EXPECT_EQ(ReadFile(work / "000.NDX"), IndexRecord(2, 0));
  EXPECT_FALSE(fs::exists(work / "012.NDX"));
  EXPECT_EQ(ReadFile(work / "PERSONAL.NDX"), IndexRecord(2, 0));
}

TEST(IndexFiles, ClosingKeepsTheIndexAndForgetsIt) {
  ScratchDir work("satchel-index");
  ConferenceIndexFile index;
  ASSERT_TRUE(OpenConferenceIndex(index, work.path() + "/", 7));  // a separator already there
  EXPECT_EQ(index.Path, work.path() + "/007.NDX");
  AppendIndexRecord(index.Out, 5, 7);
  // Closing clears Path, and Path is what the removal goes by, so a later call has no file to act
  // on.
  CloseConferenceIndex(index);
  EXPECT_TRUE(index.Path.empty());
  RemoveEmptyConferenceIndex(index);  // forgotten: not removed
  EXPECT_EQ(ReadFile(work / "007.NDX"), IndexRecord(5, 7));
}

TEST(IndexFiles, EmptyPersonalIndexStaysInThePacket) {
  ScratchDir work("satchel-index");
  BufferedWriter personal;
  ASSERT_TRUE(OpenPersonalIndex(personal, work.path()));
  // No record was written, yet closing leaves the file in place: the removal of empty files
  // applies to conference indexes.
  ASSERT_TRUE(personal.Close());
  EXPECT_TRUE(fs::exists(work / "PERSONAL.NDX"));
  EXPECT_EQ(fs::file_size(work / "PERSONAL.NDX"), 0u);
}

TEST(IndexFiles, MissingWorkDirectoryFailsToCreate) {
  ScratchDir work("satchel-index");
  BufferedWriter personal;
  ConferenceIndexFile index;
  // The directory "gone" is never created, and opening an index does not create it.
  EXPECT_FALSE(OpenPersonalIndex(personal, work / "gone"));
  EXPECT_FALSE(OpenConferenceIndex(index, work / "gone", 0));
  // A failed open leaves no path behind, so a removal afterwards has nothing to delete.
  EXPECT_TRUE(index.Path.empty());
}

}  // namespace
}  // namespace satchel
