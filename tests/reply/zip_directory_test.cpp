// The sizes a reply packet's ZIP directory promises, read before anything
// is unpacked: archives made by zip, crafted ones, and files that are not
// ZIP archives at all.
#include "reply/zip_directory.h"

#include <gtest/gtest.h>

#include "reply/crafted_zip.h"
#include "support/reply_packet.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ScratchDir;

// An archive that cannot be opened and one whose directory cannot be read both come back as
// nullopt, so a case expecting nullopt doesn't tell the two apart.
std::optional<std::uint64_t> SizeOf(const std::string& path) {
  platform::File file;
  if (!file.OpenUntrusted(path)) return std::nullopt;
  return ZipUnpackedSize(file);
}

TEST(ZipUnpackedSize, AddsUpTheMembersWhateverComesBeforeOrAfterTheArchive) {
  ScratchDir dir;
  // A run of one value deflates to almost nothing, so the promised 3,000,000 + 640 = 3,000,640
  // bytes cannot be confused with the size of the archive, which is held below 100,000.
  const std::string zeros(3'000'000, '\0');
  const std::string msg(128 * 5, ' ');
  ASSERT_TRUE(testing::ZipPacket(dir / "made.rep", {{"ZEROS", zeros}, {"SATDEMO.MSG", msg}}, dir / "build"));
  const std::string made = testing::ReadFile(dir / "made.rep");
  ASSERT_LT(made.size(), 100'000u) << "deflated, as a packet that unpacks to much more";
  // The expected sum is 1000 + 0 + 24 = 1024: the directory entry "sub/" counts as a member of no
  // bytes.
  const std::string crafted =
      testing::CraftedZip({{"A.MSG", std::string(1000, 'a')}, {"sub/", ""}, {"B", std::string(24, 'b')}});
  // No members gives a size of 0, while a file without a readable directory gives nullopt. The cut
  // of 30 bytes takes the whole 22-byte end record and the last 8 bytes before it.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"made by zip", made, zeros.size() + msg.size()},
      {"padded to a block by XMODEM", made + std::string(1000, '\x1A'), zeros.size() + msg.size()},
      {"after a self-extractor's code", std::string(5000, 'x') + made, zeros.size() + msg.size()},
      {"members of every kind", crafted, 1024},
      {"no members", testing::CraftedZip({}), 0},
      {"not an archive", std::string(4096, 'q'), std::nullopt},
      {"empty", "", std::nullopt},
      {"cut before its directory ends", made.substr(0, made.size() - 30), std::nullopt},
  };
  for (const Case& c : cases) {
    dir.Write("t.rep", c.bytes);
    EXPECT_EQ(SizeOf(dir / "t.rep"), c.size) << c.name;
  }
}

// A member of more than 4 GB gives its size in the ZIP64 extra field.
TEST(ZipUnpackedSize, ReadsZip64SizesFromTheExtraField) {
  ScratchDir dir;
  std::string zip = testing::CraftedZip({{"BIG", "x"}});
  const std::size_t central = zip.find(std::string("\x50\x4B\x01\x02", 4));
  ASSERT_NE(central, std::string::npos);
  std::string extra;
  // The extra field is a 2-byte id, a 2-byte length of 8 and the 64-bit size, low half first: 12
  // bytes in all.
  testing::Le(extra, 0x0001, 2);
  testing::Le(extra, 8, 2);
  testing::Le(extra, 0x00000001, 4);  // 2^32 + 1 bytes
  testing::Le(extra, 0x00000001, 4);
  // All ones in the 32-bit unpacked size sends the reader to the extra field.
  zip.replace(central + 24, 4, std::string(4, '\xFF'));
  zip.replace(central + 30, 2, std::string("\x0C\x00", 2));
  // Extra data follows the 46-byte fixed header and the 3 letters of "BIG".
  zip.insert(central + 46 + 3, extra);
  // With no archive comment, the end record is the last 22 bytes; its directory size starts at
  // byte 12.
  const std::size_t end = zip.size() - 22;
  zip[end + 12] = static_cast<char>(zip[end + 12] + 12);  // the directory grew
  dir.Write("big.rep", zip);
  EXPECT_EQ(SizeOf(dir / "big.rep"), (std::uint64_t{1} << 32) + 1);
}

}  // namespace
}  // namespace satchel
