// Name lookup and the two mail-waiting marks.
#include "host/user_records.h"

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
bool SetUsersFileMark(std::string_view path, std::int32_t record) {
  platform::File f;
  if (!f.Open(path, platform::File::Mode::ReadWrite)) return false;
  long long at = (static_cast<long long>(record) - 1) * uf::kUserRecord;
  Bytes r = f.ReadAt(at, uf::kUserRecord);
  if (r.size() < uf::kUserRecord) return false;  // no such user record
  auto flags = static_cast<std::uint8_t>(ByteAt(r, uf::kUserFlags) | uf::kMailWaitingBit);
  return f.WriteAt(at + static_cast<long long>(uf::kUserFlags), std::string(1, static_cast<char>(flags)));
}

bool SetConferenceMark(std::string_view path, std::int32_t record, int conference) {
  platform::File f;
  if (!f.Open(path, platform::File::Mode::ReadWrite)) return false;
  Bytes head = f.ReadAt(0, uf::kExtHeaderRead);
  if (head.size() < uf::kExtRecordSize + 4) return false;
  std::uint16_t fixed = GetU16(head, uf::kExtFixedSize);
  auto area = GetU32(head, uf::kExtConfAreaSize);
  std::uint16_t apps = GetU16(head, uf::kExtAppCount);
  auto size = GetU32(head, uf::kExtRecordSize);
  std::size_t byte = static_cast<std::size_t>(conference) / 8;
  if (byte >= area) return false;  // the bit would land in someone else's data
  long long at = ExtendedRecordOffset(apps, size, record);
  Bytes r = f.ReadAt(at, static_cast<std::size_t>(fixed) + area);
  if (r.size() < static_cast<std::size_t>(fixed) + area) return false;  // no such record
  std::size_t pos = fixed + byte;
  auto value = static_cast<std::uint8_t>(ByteAt(r, pos) | (1u << (conference % 8)));
  return f.WriteAt(at + static_cast<long long>(pos), std::string(1, static_cast<char>(value)));
}

// The caller reads that mail-waiting pointers were updated only when one was.
void MarkRecord(HostState& h, const std::optional<std::int32_t>& record, int conference) {
  if (!record || *record < 1 || conference < 0) return;  // no record to address
  const bool user = SetUsersFileMark(h.Config.UsersFilePath, *record);
  const bool in_conference = SetConferenceMark(h.Config.UsersInfoPath, *record, conference);
  if (user || in_conference) h.MailFlagsUpdated = true;
}

}  // namespace

void SetMailWaiting(HostState& h, std::string_view name, int conference) {
  MarkRecord(h, FindUserByName(h, name), conference);
}

bool MailWaitingMarks::Marked(std::string_view name, int conference) const {
  const auto it = names_.find(NameKey(name));
  return it != names_.end() && it->second.conferences.contains(conference);
}

void MailWaitingMarks::Mark(HostState& h, std::string_view name, int conference) {
  std::string wanted = NameKey(name);
  auto it = names_.find(wanted);
  if (it == names_.end()) {
    std::optional<std::int32_t> record = FindUserByName(h, wanted);
    it = names_.emplace(std::move(wanted), Name{record, {}}).first;
  }
  if (it->second.conferences.insert(conference).second) MarkRecord(h, it->second.record, conference);
}

}  // namespace satchel
