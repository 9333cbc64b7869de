// The consistency check of a message base's header against its index.
#include "host/message_base_check.h"

#include <algorithm>

#include "host/message_base_format.h"

namespace satchel {

namespace mb = msgbase;

std::int64_t IndexRecordsThroughHigh(const BaseCounters& c) {
  // Record r holds message Low + r - 1; numbers start at 1, so a base whose
  // High is 0 needs no record at all.
  if (c.HighMessage < 1) return 0;
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(c.HighMessage) - c.LowMessage + 1);
}

BaseDamage CheckBaseConsistency(const BaseCounters& c, std::int64_t index_records) {
  if (c.HighMessage < 0) return BaseDamage::NegativeHigh;
  if (c.LowMessage < 0) return BaseDamage::NegativeLow;
  if (static_cast<std::int64_t>(c.LowMessage) > static_cast<std::int64_t>(c.HighMessage) + 1)
    return BaseDamage::LowAboveHigh;
  if (index_records < IndexRecordsThroughHigh(c)) return BaseDamage::HighPastIndex;
  return BaseDamage::None;
}

BaseDamage CheckBaseConsistency(const BaseCounters& c, std::string_view index) {
  return CheckBaseConsistency(c, static_cast<std::int64_t>(index.size() / mb::kIndexRecord));
}

std::string_view BaseDamageText(BaseDamage damage) {
  switch (damage) {
    case BaseDamage::None: return "";
    case BaseDamage::NegativeHigh: return "High below 0";
    case BaseDamage::NegativeLow: return "Low below 0";
    case BaseDamage::LowAboveHigh: return "Low above High";
    case BaseDamage::HighPastIndex: return "High past the end of the index";
  }
  return "";
}

}  // namespace satchel
