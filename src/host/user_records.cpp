// Name lookup and the two mail-waiting marks.
#include "host/user_records.h"

#include "common/bytes.h"
#include "platform/files.h"
#include "session/session.h"

namespace satchel {

namespace uf = userfiles;

std::string NameIndexPath(std::string_view index_dir, std::string_view name) {
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return {};
  return std::string(index_dir) + "PCBNDX." + name[0];
}

std::optional<std::int32_t> FindInNameIndex(std::string_view index, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t at = 0; at + uf::kIndexRecord <= index.size(); at += uf::kIndexRecord) {
    std::string_view field = index.substr(at + uf::kIndexName, uf::kIndexNameWidth);
    if (field.find(name) != std::string_view::npos) return GetI16(index, at + uf::kIndexUserRecord);
  }
  return std::nullopt;
}

long long ExtendedRecordOffset(std::uint16_t app_count, std::uint32_t record_size, std::int32_t record) {
  return static_cast<long long>(uf::kExtHeaderBase + uf::kExtAppEntry * app_count) +
         (static_cast<long long>(record) - 1) * record_size;
}

std::optional<std::int32_t> FindUserByName(Session& s, std::string_view name) {
  std::string wanted = TrimField(name);
  std::string path = NameIndexPath(s.host.Config.UserIndexDir, wanted);
  if (path.empty()) return std::nullopt;
  platform::File f;
  if (!f.Open(path, platform::File::Mode::Read)) return std::nullopt;
  return FindInNameIndex(f.ReadAll(), wanted);
}

namespace {

// Only the changed byte is written back, so a change another node made to
// the rest of the record in the meantime is not undone.
void SetUsersFileMark(std::string_view path, std::int32_t record) {
  platform::File f;
  if (!f.Open(path, platform::File::Mode::ReadWrite)) return;
  long long at = (static_cast<long long>(record) - 1) * uf::kUserRecord;
  Bytes r = f.ReadAt(at, uf::kUserRecord);
  if (r.size() < uf::kUserRecord) return;  // no such user record
  auto flags = static_cast<std::uint8_t>(ByteAt(r, uf::kUserFlags) | uf::kMailWaitingBit);
  f.WriteAt(at + static_cast<long long>(uf::kUserFlags), std::string(1, static_cast<char>(flags)));
}

void SetConferenceMark(std::string_view path, std::int32_t record, int conference) {
  platform::File f;
  if (!f.Open(path, platform::File::Mode::ReadWrite)) return;
  Bytes head = f.ReadAt(0, uf::kExtHeaderRead);
  if (head.size() < uf::kExtRecordSize + 4) return;
  std::uint16_t fixed = GetU16(head, uf::kExtFixedSize);
  auto area = static_cast<std::uint32_t>(GetI32(head, uf::kExtConfAreaSize));
  std::uint16_t apps = GetU16(head, uf::kExtAppCount);
  auto size = static_cast<std::uint32_t>(GetI32(head, uf::kExtRecordSize));
  std::size_t byte = static_cast<std::size_t>(conference) / 8;
  if (byte >= area) return;  // the bit would land in someone else's data
  long long at = ExtendedRecordOffset(apps, size, record);
  Bytes r = f.ReadAt(at, static_cast<std::size_t>(fixed) + area);
  if (r.size() < static_cast<std::size_t>(fixed) + area) return;  // no such record
  std::size_t pos = fixed + byte;
  auto value = static_cast<std::uint8_t>(ByteAt(r, pos) | (1u << (conference % 8)));
  f.WriteAt(at + static_cast<long long>(pos), std::string(1, static_cast<char>(value)));
}

}  // namespace

namespace {

void MarkRecord(Session& s, const std::optional<std::int32_t>& record, int conference) {
  if (!record) return;
  s.host.MailFlagsUpdated = true;
  if (*record < 1 || conference < 0) return;  // no record to address
  SetUsersFileMark(s.host.Config.UsersFilePath, *record);
  SetConferenceMark(s.host.Config.UsersInfoPath, *record, conference);
}

}  // namespace

void SetMailWaiting(Session& s, std::string_view name, int conference) {
  MarkRecord(s, FindUserByName(s, name), conference);
}

bool MailWaitingMarks::Marked(std::string_view name, int conference) const {
  const auto it = names_.find(TrimmedView(name));
  return it != names_.end() && it->second.conferences.contains(conference);
}

void MailWaitingMarks::Mark(Session& s, std::string_view name, int conference) {
  const std::string_view wanted = TrimmedView(name);
  auto it = names_.find(wanted);
  if (it == names_.end()) it = names_.emplace(std::string(wanted), Name{FindUserByName(s, wanted), {}}).first;
  if (it->second.conferences.insert(conference).second) MarkRecord(s, it->second.record, conference);
}

}  // namespace satchel
