// The protocol table and choice, new bulletins, the state of one download
// and of one upload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/protocol_list.h"
#include "host/new_bulletins.h"

namespace satchel {

struct PacketState {
  std::vector<Protocol> ProtocolList{Protocol{}};  // entry 0: none chosen
  int ProtocolChoice = 0;
  int ProtocolKind = 0;
  std::vector<NewBulletin> NewBulletinList;
};

// What a reply packet may unpack to unless SATCHEL_UNPACK_LIMIT says.
inline constexpr long long kDefaultUnpackLimit = 64LL * 1024 * 1024;

// The upload's settings; what one import did is its ImportSummary.
struct ReplyState {
  long long UnpackLimit = kDefaultUnpackLimit;  // bytes
  // Days a stored reply's fingerprint is kept (SATCHEL_FINGERPRINT_DAYS);
  // 0 keeps none. Off until start-up has read it.
  int FingerprintDays = 0;
};

}  // namespace satchel
