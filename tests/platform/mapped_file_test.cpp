// A file mapped as a whole: its bytes in place, and no mapping of what
// cannot be mapped.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

TEST(MappedFile, HoldsTheWholeFileAndRefusesWhatCannotBeMapped) {
  testing::ScratchDir dir;
  std::string bytes(300000, 'r');
  bytes[0] = 'A';
  bytes[299999] = 'Z';
  File file;
  ASSERT_TRUE(file.Open(dir.Write("REPLY.MSG", bytes), File::Mode::Read));
  MappedFile mapped;
  ASSERT_TRUE(mapped.Map(file));
  EXPECT_TRUE(mapped.bytes() == bytes);
  EXPECT_FALSE(mapped.Map(file)) << "mapped once only";

  File empty;
  ASSERT_TRUE(empty.Open(dir.Write("EMPTY.MSG", ""), File::Mode::Read));
  MappedFile none;
  EXPECT_FALSE(none.Map(empty));
  EXPECT_TRUE(none.bytes().empty());
  EXPECT_FALSE(none.Map(File()));
}

}  // namespace
}  // namespace satchel::platform
