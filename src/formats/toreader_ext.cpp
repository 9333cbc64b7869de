// TOREADER.EXT, written into every packet beside CONTROL.DAT.
#include "formats/toreader_ext.h"

namespace satchel {

std::string ToReaderText(const std::vector<ReaderArea>& areas) {
  std::string out;
  for (const ReaderArea& a : areas) {
    out += "AREA " + std::to_string(a.conference);
    if (a.selected) out += " a";
    out += "\r\n";
  }
  return out;
}

}  // namespace satchel
