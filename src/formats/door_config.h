// The sysop's door configuration file: positional lines, read at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satchel {

struct Archiver {
  std::string name;    // shown to the caller
  std::string unpack;  // used for replies
  std::string pack;    // used for packets
};

// Archiver 1 when a caller's stored choice names none of the table.
inline const Archiver kBuiltInArchiver{"PkZIP / PkunZIP", "PKUNZIP", "PKZIP -ex -a "};

struct DoorConfig {
  std::string BbsId, BbsCity, BbsPhone, BbsName, SysopName;
  std::string NodeDirectory, WorkDirectory;
  bool UseSwapping = false;
  std::string PostTransferCommand;
  bool NewFilesAllowed = false;
  bool NewFilesScanOption = false;
  std::string ProtocolListPath;
  bool ReplyImportOption = false;
  std::string WelcomeFile, NewsFile, GoodbyeFile;
  std::int16_t NodeNumber = 0;
  std::vector<std::string> RateLimitTable;  // 300, 1200, 2400, 4800, 9600, 14400
  std::vector<Archiver> ArchiverTable;      // entry k at index k-1
  std::string LocalUploadPath, LocalDownloadPath;
  std::string TaglineText;  // at most 54 characters
};

// Archiver choice of the table (from 1); nullptr when the table has none.
inline const Archiver* ChosenArchiver(const DoorConfig& config, int choice) {
  if (choice < 1 || static_cast<std::size_t>(choice) > config.ArchiverTable.size()) return nullptr;
  return &config.ArchiverTable[static_cast<std::size_t>(choice) - 1];
}

}  // namespace satchel
