// The host's own files as the door reads them: PCBOARD.DAT, the conference
// data file, the user-name index, the users file and the extended user file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace satchel::hostsim {

struct HostDatDesc {
  std::string UserIndexDir;        // line 28, with its trailing backslash
  std::string UsersFilePath;       // line 29
  std::string CallerLogPath;       // line 30
  std::string ConferenceDataPath;  // line 31, without ".@@@"
  std::string NetworkFlag = "0";   // line 90
  std::string NodeNumber = "1";    // line 91
  std::string UsersInfoPath;       // line 180
  int LineCount = 185;
  std::map<int, std::string> Lines;  // any other line, by number
};
std::string HostDatText(const HostDatDesc& d);

struct SimConference {
  std::string Name;  // at most 14 characters
  std::uint8_t Public = 1;
  std::uint8_t PrivateUploads = 0;
  std::int16_t RequiredSecurity = 0;
  std::string MessagePath;  // DOS path of the message file
  std::string UploadDir;
  std::string BulletinList;
  std::string DirList;
};
inline constexpr int kConferenceRecordSize = 560;
// pad_with_nul: text fields padded with NULs instead of spaces.
Bytes ConferenceDataFile(const std::vector<SimConference>& confs, int record_size = kConferenceRecordSize,
                         bool pad_with_nul = false);

struct SimUser {
  std::string Name;
  std::uint16_t Record = 0;  // record number in the users file, from 1 (unsigned 16-bit)
  std::uint8_t Flags = 0;    // byte 100
};
inline constexpr std::size_t kIndexRecordSize = 27;
inline constexpr std::size_t kUserRecordSize = 400;
// One index file's bytes, records in the given order.
Bytes NameIndexFile(const std::vector<SimUser>& users);
// The users file: records up to the highest record number.
Bytes UsersFile(const std::vector<SimUser>& users);
// Writes one "PCBNDX.<letter>" per initial letter under index_prefix (a
// native path prefix, ending in "/" when it names a directory).
void WriteNameIndexFiles(const std::string& index_prefix, const std::vector<SimUser>& users);

struct ExtendedUserDesc {
  std::uint16_t F = 32;   // fixed part of a record
  std::uint32_t K = 64;   // conference area
  std::uint16_t A = 2;    // application entries in the header
  std::uint32_t T = 0;    // record size; 0 = F + K + 16 per application
  int Users = 3;
};
std::uint32_t ExtendedRecordSize(const ExtendedUserDesc& d);
std::size_t ExtendedHeaderSize(const ExtendedUserDesc& d);  // 16 + 34 A
Bytes ExtendedUserFile(const ExtendedUserDesc& d);

// Readers for tests.
bool UserMailWaiting(std::string_view users_file, int record);
bool ConferenceMailWaiting(std::string_view extended_file, int record, int conference);

}  // namespace satchel::hostsim
