// The host's configuration and the per-conference tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace satchel {

inline constexpr int kMaxConferences = 514;
inline constexpr int kConfSlots = kMaxConferences + 1;  // elements 0..514

struct HostConfig {
  std::string UserIndexDir;        // line 28
  std::string UsersFilePath;       // line 29
  std::string CallerLogPath;       // line 30 (+ node number when networked)
  std::string ConferenceDataPath;  // line 31 + ".@@@"
  std::int16_t NetworkFlag = 0;    // line 90
  std::int16_t NodeNumber = 0;     // line 91
  std::string UsersInfoPath;       // line 180
};

struct ConferenceEntry {
  std::string ConfName;         // 25 characters, padded
  std::string ConfMessagePath;  // 40 characters, padded
};

struct DirectoryEntry {
  std::string path;         // the listing file
  std::string description;  // 35 characters at most
};

struct HostState {
  HostConfig Config;
  int ConferenceCount = 0;  // N, from USERS.SYS

  // Element = conference + 1.
  std::vector<ConferenceEntry> ConferenceTable;  // 0..N
  std::array<std::int32_t, kConfSlots> ConfLastRead{};
  std::array<std::int32_t, kConfSlots> ConfLastReadSaved{};
  std::vector<std::int32_t> ConfHighMsg;  // 0..N
  std::vector<std::int32_t> ConfLowMsg;   // 0..N
  std::array<std::int16_t, kConfSlots> ConfPublic{};
  std::array<std::int16_t, kConfSlots> ConfRequiredSecurity{};

  // Element = conference number.
  std::array<bool, kConfSlots> ConfRegistered{};
  std::array<bool, kConfSlots> ConfSelected{};
  std::vector<int> ScanList;

  // The conference the caller was in when the door started.
  std::string UploadDirPath;
  bool PrivateUploads = false;
  std::string BulletinListPath;
  std::string DirListPath;
  std::vector<DirectoryEntry> DirectoryList;
  std::vector<std::string> BulletinList;

  bool MailFlagsUpdated = false;
};

// The table entry of a conference number; nullptr for a number outside it.
inline const ConferenceEntry* ConferenceAt(const HostState& h, long long conference) {
  if (conference < 0 || conference + 1 >= static_cast<long long>(h.ConferenceTable.size())) return nullptr;
  return &h.ConferenceTable[static_cast<std::size_t>(conference) + 1];
}

}  // namespace satchel
