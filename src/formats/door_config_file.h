// The sysop's door configuration file: positional lines read once at
// start-up into DoorConfig.
#pragma once

#include <string>
#include <string_view>

#include "formats/door_config.h"

namespace satchel {

// Where the lines after the message limits fell: items may share lines,
// so their line numbers depend on the file.
struct DoorConfigLines {
  int first_archiver = 0;  // the name of archiver 1; each entry takes 3 lines
  int local_upload = 0, local_download = 0;
};

// Reads the file named on the command line. A missing file, a file that
// ends too early or an archiver count outside 1-10 throws StartupError
// naming the file and the line.
DoorConfig ReadDoorConfigFile(const std::string& path, DoorConfigLines* lines = nullptr);
// The same from the file's text; name is what the messages call the file.
DoorConfig ParseDoorConfig(std::string_view text, std::string_view name, DoorConfigLines* lines = nullptr);

// Line numbers of the values read as whole lines before the items.
namespace doorcfg {
inline constexpr int kNodeDirectory = 6;
inline constexpr int kWorkDirectory = 7;
inline constexpr int kPostTransferCommand = 9;
inline constexpr int kProtocolListPath = 13;
inline constexpr int kWelcomeFile = 15;
inline constexpr int kNewsFile = 16;
inline constexpr int kGoodbyeFile = 17;
}  // namespace doorcfg

inline constexpr std::size_t kTaglineWidth = 54;
inline constexpr int kMaxArchivers = 10;

}  // namespace satchel
