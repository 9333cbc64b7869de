// Name lookup and the two mail-waiting marks.
#include "host/user_records.h"

#include <algorithm>
#include <cstring>


#include "common/bytes.h"
#include "common/text.h"
#include "platform/files.h"

namespace satchel {

namespace uf = userfiles;

std::string NameIndexPath(std::string_view index_dir, std::string_view name) {
  const std::string initial = UpperAscii(name.substr(0, 1));
  if (initial.empty() || initial[0] < 'A' || initial[0] > 'Z') return {};
  return std::string(index_dir) + "PCBNDX." + initial;
}

std::optional<std::int32_t> FindInNameIndex(std::string_view index, std::string_view name) {
  const std::string_view wanted = TrimmedName(name);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t at = 0; at + uf::kIndexRecord <= index.size(); at += uf::kIndexRecord) {
    // The host stores names upper case; a reply may name its addressee in
    // any case. Record numbers past 32767 are the unsigned 16-bit value.
    if (SameUpperAscii(FieldView(index, at + uf::kIndexName, uf::kIndexNameWidth), wanted))
      return GetU16(index, at + uf::kIndexUserRecord);
  }
  return std::nullopt;
}

long long ExtendedRecordOffset(std::uint16_t app_count, std::uint32_t record_size, std::int32_t record) {
  return static_cast<long long>(uf::kExtHeaderBase + uf::kExtAppEntry * app_count) +
         (static_cast<long long>(record) - 1) * record_size;
}

std::optional<std::int32_t> FindUserByName(const HostState& h, std::string_view name) {
  const std::string wanted(TrimmedName(name));
  std::string path = NameIndexPath(h.Config.UserIndexDir, wanted);
  if (path.empty()) return std::nullopt;
  platform::File f;
  if (!f.Open(path, platform::File::Mode::Read)) return std::nullopt;
  return FindInNameIndex(f.ReadAll(), wanted);
}

namespace {

// Only the changed byte is written back, so a change another node made to
// the rest of the record in the meantime is not undone. True when written.
bool SetUsersFileMark(platform::File& f, long long& size, std::int32_t record) {
  if (!f.is_open()) return false;
  const long long at = (static_cast<long long>(record) - 1) * uf::kUserRecord;
  // The file may have grown since it was last looked at: a user added.
  if (at + static_cast<long long>(uf::kUserRecord) > size) size = f.Size();
  if (at + static_cast<long long>(uf::kUserRecord) > size) return false;  // no such user record
  char flags = 0;
  const long long pos = at + static_cast<long long>(uf::kUserFlags);
  if (f.ReadInto(pos, &flags, 1) < 1) return false;
  const auto marked = static_cast<char>(static_cast<std::uint8_t>(flags) | uf::kMailWaitingBit);
  return marked == flags || f.WriteAt(pos, std::string_view(&marked, 1));
}

bool ReadExtendedHeader(const platform::File& f, ExtendedLayout& layout) {
  if (!f.is_open()) return false;
  const Bytes head = f.ReadAt(0, uf::kExtHeaderRead);
  if (head.size() < uf::kExtRecordSize + 4) return false;
  layout.fixed = GetU16(head, uf::kExtFixedSize);
  layout.area = GetU32(head, uf::kExtConfAreaSize);
  layout.apps = GetU16(head, uf::kExtAppCount);
  layout.size = GetU32(head, uf::kExtRecordSize);
  return true;
}

bool SetConferenceMark(platform::File& f, long long& size, const ExtendedLayout& layout, std::int32_t record,
                       int conference) {
  if (!f.is_open()) return false;
  const std::size_t byte = static_cast<std::size_t>(conference) / 8;
  if (byte >= layout.area) return false;  // the bit would land in someone else's data
  const long long at = ExtendedRecordOffset(layout.apps, layout.size, record);
  // The record must be there whole, as far as its conference area goes.
  const long long end = at + static_cast<long long>(layout.fixed) + static_cast<long long>(layout.area);
  if (end > size) size = f.Size();
  if (end > size) return false;  // no such record
  const long long pos = at + static_cast<long long>(layout.fixed + byte);
  char value = 0;
  if (f.ReadInto(pos, &value, 1) < 1) return false;
  const auto marked = static_cast<char>(static_cast<std::uint8_t>(value) | (1u << (conference % 8)));
  return marked == value || f.WriteAt(pos, std::string_view(&marked, 1));
}

}  // namespace

// The caller reads that mail-waiting pointers were updated only when one was.
void UserMarkFiles::Mark(HostState& h, const std::optional<std::int32_t>& record, int conference) {
  if (!record || *record < 1 || conference < 0) return;  // no record to address
  if (!opened_) {
    opened_ = true;
    users_.Open(h.Config.UsersFilePath, platform::File::Mode::ReadWrite);
    if (ext_.Open(h.Config.UsersInfoPath, platform::File::Mode::ReadWrite) && !ReadExtendedHeader(ext_, layout_))
      ext_.Close();
  }
  const bool user = SetUsersFileMark(users_, users_size_, *record);
  const bool in_conference = SetConferenceMark(ext_, ext_size_, layout_, *record, conference);
  if (user || in_conference) h.MailFlagsUpdated = true;
}

void SetMailWaiting(HostState& h, std::string_view name, int conference) {
  UserMarkFiles files;
  files.Mark(h, FindUserByName(h, name), conference);
}

bool MailWaitingMarks::Marked(std::string_view name, int conference) const {
  const auto it = names_.find(NameKey(name));
  return it != names_.end() && it->second.conferences.contains(conference);
}

namespace {

// Eight bytes with a-z made A-Z, all at once: a byte's high bit says
// whether it lies in a-z, and moved down two it is the 0x20 to take away.
std::uint64_t UpperWord(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const std::uint64_t low7 = x & ~kHigh;
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kOnes;      // high bit: at least 'a'
  const std::uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: past 'z'
  const std::uint64_t lower = (from_a & ~past_z) & ~x & kHigh;
  return x ^ (lower >> 2);
}

// A name's hash as it would be written upper case; each letter's index is
// hashed whole once per upload, so eight bytes go in at a time.
std::uint32_t NameHash(std::string_view name) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ name.size();
  for (std::size_t at = 0; at < name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, std::min<std::size_t>(8, name.size() - at));
    h = (h ^ UpperWord(word)) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  return static_cast<std::uint32_t>(h);
}

std::string_view IndexName(std::string_view index, std::uint32_t at) {
  return TrimmedView(FieldView(index, at + uf::kIndexName, uf::kIndexNameWidth));
}

}  // namespace

void MailWaitingMarks::Letter::Build() {
  const std::size_t entries = bytes.size() / uf::kIndexRecord;
  std::size_t size = 16;
  while (size < entries * 2) size *= 2;
  slots.assign(size, Slot{});
  const std::size_t mask = size - 1;
  for (std::size_t at = 0; at + uf::kIndexRecord <= bytes.size(); at += uf::kIndexRecord) {
    const std::string_view name = IndexName(bytes, static_cast<std::uint32_t>(at));
    if (name.empty()) continue;
    const std::uint32_t hash = NameHash(name);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.at == 0) {
        slot = {hash, static_cast<std::uint32_t>(at + 1)};
        break;
      }
      // The first entry of a name stays the one found.
      if (slot.hash == hash && SameUpperAscii(IndexName(bytes, slot.at - 1), name)) break;
    }
  }
}

std::optional<std::int32_t> MailWaitingMarks::Letter::Find(std::string_view wanted) const {
  if (slots.empty()) return std::nullopt;
  const std::uint32_t hash = NameHash(wanted);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask; slots[i].at != 0; i = (i + 1) & mask) {
    const std::uint32_t at = slots[i].at - 1;
    if (slots[i].hash == hash && SameUpperAscii(IndexName(bytes, at), wanted))
      return GetU16(bytes, at + uf::kIndexUserRecord);
  }
  return std::nullopt;
}

std::optional<std::int32_t> MailWaitingMarks::Find(const HostState& h, const std::string& wanted) {
  const std::string path = NameIndexPath(h.Config.UserIndexDir, wanted);
  if (path.empty()) return std::nullopt;
  auto letter = letters_.find(wanted[0]);
  if (letter == letters_.end()) {
    // The whole index of the letter, read once and looked up where it lies.
    letter = letters_.emplace(wanted[0], Letter{}).first;
    platform::File f;
    if (f.Open(path, platform::File::Mode::Read)) letter->second.bytes = f.ReadAll();
    letter->second.Build();
  }
  return letter->second.Find(wanted);
}

void MailWaitingMarks::Mark(HostState& h, std::string_view name, int conference) {
  std::string wanted = NameKey(name);
  auto it = names_.find(wanted);
  if (it == names_.end()) {
    std::optional<std::int32_t> record = Find(h, wanted);
    it = names_.emplace(std::move(wanted), Name{record, {}}).first;
  }
  if (it->second.conferences.insert(conference).second) files_.Mark(h, it->second.record, conference);
}

}  // namespace satchel
