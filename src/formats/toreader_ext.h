// TOREADER.EXT, the extended QWK file that tells a reader which of the
// packet's conferences the caller takes.
#pragma once

#include <string>
#include <vector>

namespace satchel {

struct ReaderArea {
  int conference = 0;
  bool selected = false;
};

// One CR LF line "AREA n a" for a selected conference, "AREA n" for one
// that is not: without a, p or g a reader takes it as known but not
// subscribed.
std::string ToReaderText(const std::vector<ReaderArea>& areas);

}  // namespace satchel
