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

// A reply the import did not store, as the list after the total names it.
struct NotStoredReply {
  long long conference = 0;
  std::string to, subject;  // trimmed
  std::string reason;       // the short form
};

struct ReplyState {
  int ImportedCount = 0;
  int NotStoredCount = 0;  // replies the import named as not stored
  std::vector<NotStoredReply> NotStored;
  bool Paging = false;      // an import's table is being shown
  bool TableQuiet = false;  // the caller answered N at the table's pause
  bool PassedIdCheck = false;
  bool TooShort = false;  // the reply file is not even one block
  long long UnpackLimit = kDefaultUnpackLimit;  // bytes
  // Days a stored reply's fingerprint is kept (SATCHEL_FINGERPRINT_DAYS);
  // 0 keeps none. Off until start-up has read it.
  int FingerprintDays = 0;

  // Before each import: nothing imported, named or checked yet.
  void ClearResults() {
    ImportedCount = 0;
    NotStoredCount = 0;
    NotStored.clear();
    TableQuiet = false;
    PassedIdCheck = false;
    TooShort = false;
  }
};

}  // namespace satchel
