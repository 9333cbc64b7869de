// DOOR.ID and TOREADER.EXT, written with CONTROL.DAT.
#include "packet/reader_files.h"

#include <vector>

#include "formats/door_id.h"
#include "formats/toreader_ext.h"
#include "packet/packet_files.h"
#include "platform/files.h"

namespace satchel {

// Builds one area per scan-list entry, then writes the two files in order, skipping the second
// when the first fails.
bool WriteReaderFiles(const Session& s) {
  std::vector<ReaderArea> areas;
  for (int conference : s.host.ScanList) {
    // ConfSelected is indexed by conference number, so a number outside 0 to kConfSlots - 1 still
    // gets an area, marked unselected, without an out-of-range read.
    const bool listed = conference >= 0 && conference < kConfSlots;
    areas.push_back({conference, listed && s.host.ConfSelected[static_cast<std::size_t>(conference)]});
  }
  return platform::WriteWholeFile(InWorkDirectory(s, kDoorIdName), DoorIdText(kHostSystemName)) &&
         platform::WriteWholeFile(InWorkDirectory(s, kToReaderName), ToReaderText(areas));
}

}  // namespace satchel
