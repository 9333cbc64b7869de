// Conference data, lists, message ranges and the scan list.
#include "host/conference_table.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/text.h"
#include "host/message_base.h"
#include "platform/files.h"

namespace satchel {

namespace cd = confdata;

// Public keeps its byte as a number because IsAvailable compares it with exactly 1, while
// PrivateUploads takes any nonzero byte as true.
ConferenceRecord DecodeConferenceRecord(std::string_view r) {
  ConferenceRecord c;
  c.Name = GetField(r, cd::kName, cd::kNameWidth);
  c.Public = ByteAt(r, cd::kPublic);
  c.PrivateUploads = ByteAt(r, cd::kPrivateUploads) != 0;
  c.RequiredSecurity = GetI16(r, cd::kRequiredSecurity);
  c.MessagePath = GetField(r, cd::kMessagePath, cd::kMessagePathWidth);
  c.UploadDir = GetField(r, cd::kUploadDir, cd::kUploadDirWidth);
  c.BulletinList = GetField(r, cd::kBulletinList, cd::kListPathWidth);
  c.DirList = GetField(r, cd::kDirList, cd::kListPathWidth);
  return c;
}

std::vector<ConferenceRecord> ReadConferenceData(std::string_view path, int count) {
  // Sized before the file is opened, so a failed open still returns count blank records. A
  // negative count is raised to 0 first, since the cast would turn it into a huge size.
  std::vector<ConferenceRecord> out(static_cast<std::size_t>(std::max(count, 0)));
  platform::File f;
  if (!f.Open(path, platform::File::Mode::Read)) return out;
  // The step between records comes from the file itself, not from a constant: with a size of 600,
  // the record at index 2 starts at 2 + 2 * 600 = 1202. A size of 0 leaves all records blank.
  std::uint16_t size = GetU16(f.ReadAt(cd::kRecordSizeField, 2), 0);
  if (size == 0) return out;
  for (std::size_t c = 0; c < out.size(); ++c) {
    long long at = static_cast<long long>(cd::kFirstRecord) + static_cast<long long>(c) * size;
    out[c] = DecodeConferenceRecord(f.ReadAt(at, size));
  }
  return out;
}

std::vector<DirectoryEntry> ReadDirectoryList(std::string_view path) {
  std::vector<DirectoryEntry> out;
  if (path.empty()) return out;
  platform::File f;
  if (!f.Open(path, platform::File::Mode::Read)) return out;
  Bytes all = f.ReadAll();
  // Only full records are taken: 200 bytes give two entries, and the last 8 bytes are ignored.
  for (std::size_t at = 0; at + cd::kDirRecord <= all.size(); at += cd::kDirRecord) {
    std::string_view r = std::string_view(all).substr(at, cd::kDirRecord);
    out.push_back({GetField(r, cd::kDirListing, cd::kDirListingWidth),
                   GetField(r, cd::kDirDescription, cd::kDirDescriptionWidth)});
  }
  return out;
}

std::vector<std::string> ReadBulletinList(std::string_view path) {
  std::vector<std::string> out;
  if (path.empty()) return out;
  platform::File f;
  if (!f.Open(path, platform::File::Mode::Read)) return out;
  Bytes all = f.ReadAll();
  for (std::size_t at = 0; at + cd::kBulletinRecord <= all.size() && out.size() < cd::kMaxBulletins;
       at += cd::kBulletinRecord)
    out.push_back(TrimField(std::string_view(all).substr(at, cd::kBulletinRecord)));
  return out;
}

void FillConferenceTables(HostState& h, int current_conference, const std::vector<ConferenceRecord>& records) {
  // Element 0 is left untouched because records start at element 1. The table's size and
  // kConfSlots both bound the loop, so surplus records are ignored.
  for (std::size_t i = 1; i <= records.size() && i < h.ConferenceTable.size() && i < kConfSlots; ++i) {
    const ConferenceRecord& r = records[i - 1];
    h.ConferenceTable[i].ConfMessagePath = PadField(r.MessagePath, cd::kConfMessagePathWidth);
    h.ConferenceTable[i].ConfName = PadField(r.Name, cd::kConfNameWidth);
    h.ConfPublic[i] = r.Public;
    h.ConfRequiredSecurity[i] = r.RequiredSecurity;
    // When no element matches current_conference, the list paths, upload directory and private
    // flag keep their earlier values.
    if (static_cast<int>(i) == current_conference) {
      h.BulletinListPath = r.BulletinList;
      h.DirListPath = r.DirList;
      h.PrivateUploads = r.PrivateUploads;
      h.UploadDirPath = r.UploadDir;
    }
  }
}

void ReadConferenceTables(HostState& h, int current_conference) {
  // This must come first: it sets DirListPath and BulletinListPath, which the two reads below
  // open.
  FillConferenceTables(h, current_conference, ReadConferenceData(h.Config.ConferenceDataPath, h.ConferenceCount));
  h.DirectoryList = ReadDirectoryList(h.DirListPath);
  h.BulletinList = ReadBulletinList(h.BulletinListPath);
}

void ReadMessageRange(HostState& h, int element) {
  // The test for less than 1 comes first, so a negative element never reaches the casts or an
  // index.
  if (element < 1 || static_cast<std::size_t>(element) >= h.ConfHighMsg.size() ||
      static_cast<std::size_t>(element) >= h.ConferenceTable.size() ||
      static_cast<std::size_t>(element) >= h.ConfLowMsg.size())
    return;
  // FillConferenceTables stored the path padded to a fixed width, so the padding is trimmed off
  // before the base is opened.
  auto counters = ReadBaseHeader(TrimField(h.ConferenceTable[element].ConfMessagePath));
  if (!counters) {
    // A base that cannot be opened has no range; the caller's pointer stays
    // as it is rather than being pulled back to 0 and saved at logoff.
    h.ConfHighMsg[element] = 0;
    h.ConfLowMsg[element] = 0;
    return;
  }
  h.ConfHighMsg[element] = counters->HighMessage;
  h.ConfLowMsg[element] = counters->LowMessage;
  // A pointer of 1200 in a base whose highest message is 950 becomes 950; one at or below 950 is
  // kept.
  if (h.ConfLastRead[element] > h.ConfHighMsg[element]) h.ConfLastRead[element] = h.ConfHighMsg[element];
}

bool IsAvailable(const HostState& h, int security_level, int c) {
  if (c < 0 || c + 1 >= kConfSlots) return false;
  // ConfRegistered is indexed by conference, the other two by element, one higher. Registration
  // passes whatever the level; otherwise a required level of 20 admits a caller at 20 but not at
  // 10.
  return h.ConfRegistered[c] || (h.ConfPublic[c + 1] == 1 && h.ConfRequiredSecurity[c + 1] <= security_level);
}

int BuildScanList(HostState& h, int security_level) {
  h.ScanList.clear();
  int n = std::min(h.ConferenceCount, kMaxConferences);
  for (int c = 0; c < n; ++c) {
    if (!IsAvailable(h, security_level, c)) continue;
    // From here on IsAvailable accepts this conference at any security level, so a later call with
    // a lower level still lists it.
    h.ConfRegistered[c] = true;  // saved as registered at logoff
    h.ScanList.push_back(c);
  }
  return static_cast<int>(h.ScanList.size()) - 1;
}

}  // namespace satchel
