// The central directory of a ZIP archive, read only for what its members
// unpack to: a reply packet is measured before anything is unpacked.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files.h"

namespace satchel {

// The sum of the uncompressed sizes the archive's central directory gives
// its members (ZIP64 sizes included). nullopt when the file holds no
// central directory that can be read: not a ZIP archive, or a damaged one.
std::optional<std::uint64_t> ZipUnpackedSize(const platform::File& file);

}  // namespace satchel
