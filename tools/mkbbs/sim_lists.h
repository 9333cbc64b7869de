// The host's lists as the door reads them: file-directory list and listing
// files, bulletin list, the protocol list file, and display files.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace satchel::hostsim {

struct SimDirectory {
  std::string ListingPath;  // DOS path, at most 30 characters
  std::string Description;  // at most 35 characters
};
inline constexpr std::size_t kDirRecordSize = 96;
Bytes DirectoryListFile(const std::vector<SimDirectory>& dirs);

struct SimListingEntry {
  std::string Name;  // 8.3
  long Size = 1000;
  int Month = 1, Day = 1, Year = 26;  // two-digit year
  std::string Description;
  std::vector<std::string> More;  // continuation lines, each shown after "| "
};
// A listing file: heading lines, then one line per entry (date in columns
// 24-31) and its continuation lines (beginning with a space).
std::string ListingFile(const std::string& title, const std::vector<SimListingEntry>& entries);
std::string ListingEntryLine(const SimListingEntry& e);
std::string ListingContinuationLine(const std::string& text);

inline constexpr std::size_t kBulletinRecordSize = 30;
Bytes BulletinListFile(const std::vector<std::string>& paths);

struct SimProtocol {
  char Letter = 'Z';
  char Kind = '0';
  std::string Name = "Zmodem (batch)";
  std::string Send = "sz -q";
  std::string Receive = "rz -q -y";
};
std::string ProtocolListFile(const std::vector<SimProtocol>& protocols);

// Display files of the door: menus with @X codes and @FIRST@.
std::string MenuFile(bool graphics);
std::string HelpFile();
std::string GoodbyeFile();

}  // namespace satchel::hostsim
