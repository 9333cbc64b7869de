// The files a host hands the door: the door's configuration file, the
// door information file (PCBOARD.SYS) and the door user file (USERS.SYS).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace satchel::hostsim {

struct SimArchiver {
  std::string name, unpack, pack;
};

struct DoorConfigDesc {
  std::string BbsId = "SATDEMO";
  std::string BbsCity = "Springfield, ST";
  std::string BbsPhone = "555-0100";
  std::string BbsName = "Satchel Demo BBS";
  std::string SysopName = "DEMO SYSOP";
  std::string NodeDirectory, WorkDirectory;
  std::string UseSwapping = "N";
  std::string PostTransferCommand = "REM transfer done";
  std::string Ignored = "";
  std::string NewFilesAllowed = "Y";
  std::string NewFilesScanOption = "N";
  std::string ProtocolListPath;
  std::string ReplyImportOption = "Y";
  std::string WelcomeFile, NewsFile, GoodbyeFile;
  std::string NodeNumber = "1";
  // 300, 1200, 2400, 4800, 9600, 14400
  std::vector<std::string> RateLimits{"50", "200", "500", "800", "1000", "1500"};
  std::vector<SimArchiver> Archivers;
  std::string LocalUploadPath, LocalDownloadPath;
  std::string Tagline = "Satchel sample node";
};
// The file's text, one value a line, CR LF line ends.
std::string DoorConfigText(const DoorConfigDesc& d);

struct DoorInfoDesc {
  bool PageBell = true;
  bool Graphics = true;
  long PortRate = 38400;
  std::string ConnectSpeed = "14400";  // "Local" for a local session
  std::int16_t UserRecordNumber = 1;
  std::string FirstName;
  std::int16_t LogonMinute = 600;
  std::int16_t MinutesBefore = 5;
  std::string LogonTime = "10:00";
  std::string UserName;
  std::int16_t MinutesAllowed = 90;
  char PortDigit = '1';
  std::uint8_t Ansi = 1;
};
inline constexpr std::size_t kDoorInfoSize = 130;
Bytes DoorInfoRecord(const DoorInfoDesc& d);

// The door's 25-byte application record, as it stores it.
struct AppRecordDesc {
  int VisitYear = 26, VisitMonth = 12, VisitDay = 15;  // two-digit year
  std::int32_t VisitSeconds = 20 * 3600 + 30 * 60;
  bool ReceiveBulletins = true, ReceiveNewFiles = true, ReceiveFromYou = false, IncludeAll = true;
  bool OnlyToYou = false;
  char ProtocolLetter = 'Z';
  std::int16_t TimesEntered = 4, PacketsDownloaded = 3, PacketsUploaded = 1;
  std::int16_t MessagesToday = 0;
  char ArchiverLetter = 'A';
};
inline constexpr std::size_t kAppRecordSize = 25;
// Days after 31 December 1979, the two-digit year taken as 19yy.
std::int32_t DoorDayNumber(int yy, int month, int day);
Bytes AppRecord(const AppRecordDesc& d);

struct DoorUserDesc {
  int S = 218;  // fixed record size; the door reads up to byte 228
  int N = 4;    // conferences
  int M = 5;    // bit maps
  int B = 1;    // bytes per bit map
  std::string UserName;
  std::string City = "SPRINGFIELD, ST";
  std::uint8_t Expert = 0;  // 1 = expert
  char ProtocolLetter = 'Z';
  std::int16_t SecurityLevel = 20;
  std::uint8_t PageLength = 23;
  std::int16_t LastConference = 0;
  std::vector<std::int32_t> LastRead;  // one per conference
  std::vector<int> Registered, Selected;  // conference numbers
  // Bit of the area where conference 0's selected flag lies; -1 = the
  // third map (bit 16B), which is bit 2N when the maps are N bits long.
  int SelectedBitBase = -1;
  // nullopt: a blank (never used) application record.
  std::optional<AppRecordDesc> App;
};
inline constexpr std::size_t kDoorUserHeader = 40;
Bytes DoorUserFile(const DoorUserDesc& d);

// Offsets of the parts of a door user file, for tests.
struct DoorUserLayout {
  std::size_t pointers, bitmaps, app;
};
DoorUserLayout DoorUserLayoutOf(std::string_view image);

// The caller's conferences as a door user file holds them, read with the
// host's own offsets: the pointers, and the registered (first map) and
// selected (third map) flags of each of the header's N conferences.
struct DoorUserConferences {
  std::vector<std::int32_t> pointers;
  std::vector<bool> registered, selected;
};
DoorUserConferences ReadDoorUserConferences(std::string_view image);

}  // namespace satchel::hostsim
