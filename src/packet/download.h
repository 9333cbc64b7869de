// The D command: build, confirm, archive and send a QWK packet.
#pragma once

#include "session/session.h"

namespace satchel {

void DownloadPacket(Session& s);

}  // namespace satchel
