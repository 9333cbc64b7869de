// The consistency check of a base's header against its index, as a table:
// the sound shapes a host leaves, and each kind of disagreement.
#include <gtest/gtest.h>

#include <string>

#include "host/mbf.h"
#include "host/message_base_check.h"

namespace satchel {
namespace {

// Feeds hand-made counters and index bytes to CheckBaseConsistency and compares the BaseDamage it
// returns. The first test passes a whole index; the second uses the overload that takes a record
// count and just the bytes after High's record. The rule behind both is that High - Low + 1
// records must exist and that no record beyond them may name a message.
BaseCounters Counters(std::int32_t high, std::int32_t low) {
  BaseCounters c;
  c.HighMessage = high;
  c.LowMessage = low;
  return c;
}

// An index of `records` records, those listed holding block numbers.
Bytes Index(std::size_t records, std::initializer_list<std::size_t> live = {}) {
  Bytes index(records * 4, '\0');
  // Records count from 1, so record 5 fills bytes 16 to 19 and holds block 6. The records not
  // listed stay zero, which names no message.
  for (std::size_t r : live) index.replace((r - 1) * 4, 4, LongToMbf(static_cast<std::int32_t>(r + 1)));
  return index;
}

TEST(CheckBaseConsistency, JudgesTheHeaderAgainstTheIndex) {
  const struct {
    const char* what;
    std::int32_t high, low;
    Bytes index;
    BaseDamage want;
  } cases[] = {
      {"a new base", 0, 0, "", BaseDamage::None},
      {"a new base numbered from 1", 0, 1, "", BaseDamage::None},
      {"every message removed", 40, 41, "", BaseDamage::None},
      {"one record per number", 10, 1, Index(10, {1, 5, 10}), BaseDamage::None},
      {"Low above 1", 160, 101, Index(60, {1, 60}), BaseDamage::None},
      {"removed records past High", 10, 1, Index(12, {10}), BaseDamage::None},
      {"a short record at the end", 2, 1, Index(2) + "xy", BaseDamage::None},
      {"High negative", -1, 0, "", BaseDamage::NegativeHigh},
      {"Low negative", 10, -3, Index(14), BaseDamage::NegativeLow},
      {"Low above High", 40, 50, Index(40), BaseDamage::LowAboveHigh},
      {"High past the index", 10, 1, Index(9), BaseDamage::HighPastIndex},
      {"High past an empty index", 1, 1, "", BaseDamage::HighPastIndex},
      // What an append that stopped before its header leaves: the next
      // append writes over it.
      {"a message above High", 10, 1, Index(12, {12}), BaseDamage::None},
      {"two messages above High", 10, 1, Index(12, {11, 12}), BaseDamage::None},
      {"High lowered under its messages", 0, 1, Index(3, {1, 2, 3}), BaseDamage::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckBaseConsistency(Counters(c.high, c.low), c.index), c.want);
    EXPECT_EQ(BaseDamageText(c.want).empty(), c.want == BaseDamage::None);
  }
}

TEST(CheckBaseConsistency, AWriterNeedsOnlyTheIndexLength) {
  const BaseCounters c = Counters(10, 1);
  EXPECT_EQ(CheckBaseConsistency(c, 10), BaseDamage::None);
  EXPECT_EQ(CheckBaseConsistency(c, 9), BaseDamage::HighPastIndex);
  EXPECT_EQ(CheckBaseConsistency(c, 12), BaseDamage::None);
  EXPECT_EQ(IndexRecordsThroughHigh(c), 10);
  EXPECT_EQ(IndexRecordsThroughHigh(Counters(0, 0)), 0);
}

}  // namespace
}  // namespace satchel
