// The counters of a message base's header block, which the base, its
// checks and its readers share.
#pragma once

#include <cstdint>

#include "common/bytes.h"

namespace satchel {

// Block 1 of a message file. The fourth counter is kept as its four bytes:
// not every value it holds survives a trip through MbfToLong/LongToMbf.
struct BaseCounters {
  std::int32_t HighMessage = 0;
  std::int32_t LowMessage = 0;
  std::int32_t ActiveMessages = 0;
  Bytes FourthCounter = Bytes(4, '\0');
};

}  // namespace satchel
