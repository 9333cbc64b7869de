// A large file listing scanned by several threads side by side, each part
// through a filter of its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/buffered_writer.h"
#include "platform/files.h"

namespace satchel {

// What a part beside the first may hold in memory; past it, the rest of
// the part is scanned afterwards, straight into the file.
inline constexpr std::size_t kListingPartMemory = 16 << 20;

// Writes to out what one filter over the whole listing (size bytes of file)
// writes, from `parts` parts scanned side by side.
void ScanListingParts(const platform::File& file, long long size, std::string_view visit_key, bool graphics,
                      unsigned parts, BufferedWriter& out, std::size_t part_memory = kListingPartMemory);

}  // namespace satchel
