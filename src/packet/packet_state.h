// Protocols, new bulletins and the state of one download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satchel {

struct Protocol {
  std::string letter;  // upper case, one character; empty for entry 0
  int kind = 0;
  std::string name;     // at most 55 characters
  std::string send;     // at most 63 characters
  std::string receive;  // at most 63 characters
};

struct NewBulletin {
  std::string path;
  int number = 0;  // position in BulletinList, from 1
};

struct PacketState {
  std::vector<Protocol> ProtocolList{Protocol{}};  // entry 0: none chosen
  int ProtocolChoice = 0;
  int ProtocolKind = 0;
  std::vector<NewBulletin> NewBulletinList;

  // One download.
  std::int32_t PacketCaptured = 0;
  std::int32_t PacketPersonal = 0;
  int LastTransferStatus = 0;  // exit status of the transfer batch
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
