// The packet files' write buffer: bytes in order whatever the piece sizes,
// and a failed write reported, not lost.
#include "formats/buffered_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

constexpr std::size_t kCap = BufferedWriter::kCapacity;

// Pieces below, at and above the buffer's size, in the orders that take
// each path: appended, flushed first, written past the buffer.
TEST(BufferedWriter, PiecesOfEverySizeArriveInOrder) {
  const std::vector<std::vector<std::size_t>> runs = {
      {1, 127, 128, 5},
      {kCap - 1, 1, 1},
      {kCap, 3},
      {10, kCap, 10},
      {kCap / 2 + 1, kCap / 2 + 1, kCap / 2 + 1},
      {2 * kCap + 3, 7, kCap - 7, kCap + 1},
  };
  ScratchDir dir("satchel-writer");
  for (std::size_t r = 0; r < runs.size(); ++r) {
    BufferedWriter out;
    ASSERT_TRUE(out.Create(dir / "OUT.DAT"));
    std::string expected;
    for (std::size_t i = 0; i < runs[r].size(); ++i) {
      const std::string piece(runs[r][i], static_cast<char>('a' + (r * 7 + i) % 26));
      out.Write(piece);
      expected += piece;
      EXPECT_EQ(out.size(), static_cast<long long>(expected.size())) << "run " << r << " piece " << i;
    }
    ASSERT_TRUE(out.Close()) << "run " << r;
    EXPECT_TRUE(ReadFile(dir / "OUT.DAT") == expected) << "run " << r;
  }
}

// A full disk: the buffered bytes fail when flushed, a large piece at once,
// and the failure sticks to Close.
TEST(BufferedWriter, AFullDiskIsReportedByFlushAndClose) {
  BufferedWriter buffered;
  ASSERT_TRUE(buffered.Create("/dev/full"));
  buffered.Write("a few bytes");
  EXPECT_TRUE(buffered.ok());  // still in the buffer
  EXPECT_FALSE(buffered.Flush());
  EXPECT_FALSE(buffered.ok());
  buffered.Write("more");
  EXPECT_FALSE(buffered.Close());

  BufferedWriter direct;
  ASSERT_TRUE(direct.Create("/dev/full"));
  direct.Write(std::string(kCap + 1, 'x'));
  EXPECT_FALSE(direct.ok());
  EXPECT_FALSE(direct.Close());

  BufferedWriter never_created;
  never_created.Write("x");
  EXPECT_FALSE(never_created.ok());
}

}  // namespace
}  // namespace satchel
