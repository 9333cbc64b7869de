// The host's user-name index (PCBNDX.<letter>), users file and extended
// user file, as far as marking mail waiting needs them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "host/host_state.h"

namespace satchel {


namespace userfiles {
inline constexpr std::size_t kIndexRecord = 27;
inline constexpr std::size_t kIndexUserRecord = 0;  // 16-bit, read unsigned
inline constexpr std::size_t kIndexName = 2;
inline constexpr std::size_t kIndexNameWidth = 25;

inline constexpr std::size_t kUserRecord = 400;
inline constexpr std::size_t kUserFlags = 100;
inline constexpr std::uint8_t kMailWaitingBit = 4;

// Extended user file header.
inline constexpr std::size_t kExtHeaderRead = 50;
inline constexpr std::size_t kExtFixedSize = 4;    // F, 16-bit
inline constexpr std::size_t kExtConfAreaSize = 6; // K, 32-bit
inline constexpr std::size_t kExtAppCount = 10;    // A, 16-bit
inline constexpr std::size_t kExtRecordSize = 12;  // T, 32-bit
inline constexpr std::size_t kExtHeaderBase = 16;
inline constexpr std::size_t kExtAppEntry = 34;
}  // namespace userfiles

// "PCBNDX." and the upper-case initial after the index directory; empty
// when the name does not start with a letter A-Z (either case).
std::string NameIndexPath(std::string_view index_dir, std::string_view name);
// The user record (1-65535, 0 when the entry names none) of the first index
// entry whose name is the name, both trimmed, compared case-blind.
std::optional<std::int32_t> FindInNameIndex(std::string_view index_bytes, std::string_view name);
// Where record r (from 1) of the extended user file starts.
long long ExtendedRecordOffset(std::uint16_t app_count, std::uint32_t record_size, std::int32_t record);

std::optional<std::int32_t> FindUserByName(const HostState& h, std::string_view name);
// Marks mail waiting in the users file and for the conference in the
// extended user file; sets MailFlagsUpdated when a mark was written.
void SetMailWaiting(HostState& h, std::string_view name, int conference);

// The users file and the extended user file, opened at the first mark and
// kept open for the marks that follow.
struct ExtendedLayout {
  std::uint16_t fixed = 0, apps = 0;
  std::uint32_t area = 0, size = 0;
};
class UserMarkFiles {
 public:
  // Both marks of record in conference; sets MailFlagsUpdated when one was
  // written.
  void Mark(HostState& h, const std::optional<std::int32_t>& record, int conference);

 private:
  bool opened_ = false;
  platform::File users_, ext_;
  long long users_size_ = -1, ext_size_ = -1;  // as last looked at
  ExtendedLayout layout_;
};

// The marks of one upload: each name index is read once and a name is
// looked up once, then marked once for each conference.
class MailWaitingMarks {
 public:
  bool Marked(std::string_view name, int conference) const;
  // SetMailWaiting, unless the name is marked for the conference already.
  void Mark(HostState& h, std::string_view name, int conference);

 private:
  // wanted: trimmed, upper case.
  std::optional<std::int32_t> Find(const HostState& h, const std::string& wanted);

  struct Name {
    std::optional<std::int32_t> record;
    std::set<int> conferences;  // marked for
  };
  std::map<std::string, Name, std::less<>> names_;  // by trimmed name, upper case
  // A letter's index as read, with an open-addressed table of where the
  // first entry of each name lies.
  struct Letter {
    struct Slot {
      std::uint32_t hash = 0;
      std::uint32_t at = 0;  // offset of the entry + 1; 0 = empty
    };
    std::string bytes;
    std::vector<Slot> slots;
    void Build();
    std::optional<std::int32_t> Find(std::string_view wanted) const;
  };
  std::map<char, Letter> letters_;  // by initial
  UserMarkFiles files_;
};

}  // namespace satchel
