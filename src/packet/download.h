// The D command: build, confirm, archive and send a QWK packet.
#pragma once

#include <cstdint>

#include "session/session.h"

namespace satchel {

void DownloadPacket(Session& s);

// How long the packet takes at the caller's connect rate (ConnectRate / 10
// characters a second). A rate below 10 and a missing packet give 0.
struct TransferEstimate {
  long long minutes = 0;
  long long seconds = 0;  // 0..59
};
TransferEstimate EstimateTransfer(long long packet_size, long connect_rate);

// Every conference of the ScanList back to the pointer it had at start-up,
// MessagesToday back to the copy taken when the download began.
void RollBackPointers(Session& s, std::int16_t messages_today);

}  // namespace satchel
