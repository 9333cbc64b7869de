// The conference table: the host's conference data file, the current
// conference's directory and bulletin lists, message-number ranges and the
// rule that says which conferences the caller may use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_state.h"

namespace satchel {

namespace confdata {
// The conference data file: a 2-byte record size, then one record each.
inline constexpr std::size_t kRecordSizeField = 0;
inline constexpr std::size_t kFirstRecord = 2;
// Fields of a record.
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameWidth = 14;
inline constexpr std::size_t kPublic = 14;
inline constexpr std::size_t kPrivateUploads = 17;
inline constexpr std::size_t kRequiredSecurity = 20;
inline constexpr std::size_t kMessagePath = 27;
inline constexpr std::size_t kMessagePathWidth = 32;
inline constexpr std::size_t kUploadDir = 156;
inline constexpr std::size_t kUploadDirWidth = 29;
inline constexpr std::size_t kBulletinList = 358;
inline constexpr std::size_t kDirList = 482;
inline constexpr std::size_t kListPathWidth = 33;

// The file-directory list: 96-byte records.
inline constexpr std::size_t kDirRecord = 96;
inline constexpr std::size_t kDirListing = 0;
inline constexpr std::size_t kDirListingWidth = 30;
inline constexpr std::size_t kDirDescription = 60;
inline constexpr std::size_t kDirDescriptionWidth = 35;

// The bulletin list: 30-byte records, at most 100 used.
inline constexpr std::size_t kBulletinRecord = 30;
inline constexpr std::size_t kMaxBulletins = 100;

// The door's table widths.
inline constexpr std::size_t kConfNameWidth = 25;
inline constexpr std::size_t kConfMessagePathWidth = 40;
}  // namespace confdata

// One record of the conference data file, text fields trimmed.
struct ConferenceRecord {
  std::string Name;
  std::int16_t Public = 0;
  bool PrivateUploads = false;
  std::int16_t RequiredSecurity = 0;
  std::string MessagePath;
  std::string UploadDir;
  std::string BulletinList;
  std::string DirList;
};

// The file readers print nothing. A missing or short file gives blank
// records and empty lists.
ConferenceRecord DecodeConferenceRecord(std::string_view record);
std::vector<ConferenceRecord> ReadConferenceData(std::string_view path, int count);
std::vector<DirectoryEntry> ReadDirectoryList(std::string_view path);
std::vector<std::string> ReadBulletinList(std::string_view path);

// Fills ConferenceTable, ConfPublic, ConfRequiredSecurity and the current
// conference's values (current_conference is its element) from the records
// (element i from record i - 1).
void FillConferenceTables(HostState& h, int current_conference, const std::vector<ConferenceRecord>& records);

// The conference data file into the tables, then the current conference's
// directory and bulletin lists.
void ReadConferenceTables(HostState& h, int current_conference);

// Element i = conference + 1: ConfHighMsg/ConfLowMsg from the base, and the
// caller's pointer pulled back to HighMessage when it lies beyond it.
void ReadMessageRange(HostState& h, int element);

// Conference c may be used: registered, or public with a required level not
// above the caller's.
bool IsAvailable(const HostState& h, int security_level, int conference);
// ScanList from the usable conferences (each marked registered); the index
// of its last entry, -1 when empty.
int BuildScanList(HostState& h, int security_level);

}  // namespace satchel
