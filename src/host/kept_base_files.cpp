// The kept files of an import's bases: found by the path they were locked
// through, and trusted only while that path still names them.
#include "host/kept_base_files.h"

#include <algorithm>

namespace satchel {

std::optional<KeptBaseFiles::Kept> KeptBaseFiles::Take(std::string_view path) {
  const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.names.path == path; });
  if (it == kept_.end()) return std::nullopt;
  Kept kept = std::move(*it);
  kept_.erase(it);
  return kept;
}

bool KeptBaseFiles::StillNamed(const Names& names, long long& message_size, long long& index_size) {
  const auto message = platform::StatFile(names.message_native);
  if (!message || message->id != names.message_id) return false;
  const auto index = platform::StatFile(names.index_native);
  if (!index || index->id != names.index_id) return false;
  message_size = message->size;
  index_size = index->size;
  return true;
}

void KeptBaseFiles::Put(Kept kept) { kept_.push_back(std::move(kept)); }

}  // namespace satchel
