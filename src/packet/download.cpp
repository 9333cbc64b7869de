// Placeholder until the download flow lands.
#include "packet/download.h"

namespace satchel {

void DownloadPacket(Session&) {}

}  // namespace satchel
