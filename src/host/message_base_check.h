// Whether a message base's header agrees with its index: an append numbers
// after HighMessage and writes the index record that follows High's, so a
// header that disagrees would put the next message over another one's.
// Records after High's are what an append that stopped before its header
// left; the next append writes over them, so they are no damage.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/base_counters.h"

namespace satchel {

enum class BaseDamage {
  None,
  NegativeHigh,       // HighMessage below 0
  NegativeLow,        // LowMessage below 0
  LowAboveHigh,       // LowMessage above HighMessage + 1 (High + 1 is an empty base)
  HighPastIndex,      // the index ends before HighMessage's record
};

// index_records: the index file's length in 4-byte records.
BaseDamage CheckBaseConsistency(const BaseCounters& counters, std::int64_t index_records);
// The same from the whole index file.
BaseDamage CheckBaseConsistency(const BaseCounters& counters, std::string_view index);

// Where in the index HighMessage's record ends, in records: the number of
// records a sound base's index holds at least (0 for a base that never
// held a message). Only meaningful when High and Low are not negative.
std::int64_t IndexRecordsThroughHigh(const BaseCounters& counters);

// A short text for a sysop's report ("Low above High", ...); empty for None.
std::string_view BaseDamageText(BaseDamage damage);

}  // namespace satchel
