// The D command: build, confirm, archive and send a QWK packet. It stands
// for download.cpp and the steps' files download_scan.cpp,
// download_extras.cpp and download_delivery.cpp (download_steps.h).
#pragma once

#include <cstdint>

#include "session/session.h"

namespace satchel {

// What the D command leaves to the main loop. A both-ways protocol brings
// the reply packet in during the same run: the main loop receives it next,
// then finishes the download.
struct DownloadResult {
  bool ReplyExpected = false;
  bool Delivered = false;          // a sending of the packet got through
  std::int16_t MessagesToday = 0;  // what the pointers go back with otherwise
};

DownloadResult DownloadPacket(Session& s);
// Before the reply of the same run, whose goodbye may log the caller off:
// the pointers go back unless the packet got through.
void SettleDownloadPointers(Session& s, const DownloadResult& result);
// After it: a goodbye after the transfer logs off.
void FinishDownload(Session& s);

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
