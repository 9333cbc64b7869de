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

struct ReplyState {
  int ImportedCount = 0;
  int NotStoredCount = 0;  // replies the import named as not stored
  bool PassedIdCheck = false;
  long long UnpackLimit = kDefaultUnpackLimit;  // bytes

  // Before each import: nothing imported, named or checked yet.
  void ClearResults() {
    ImportedCount = 0;
    NotStoredCount = 0;
    PassedIdCheck = false;
  }
};

}  // namespace satchel
