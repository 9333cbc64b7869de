// The sysop's door configuration file: positional lines read once at
// start-up into DoorConfig.
#pragma once

#include <string>
#include <string_view>

#include "session/door_config.h"
#include "session/session.h"

namespace satchel {

// Reads the file named on the command line. A missing file, a file that
// ends too early or an archiver count outside 1-10 throws StartupError
// naming the file and the line.
DoorConfig ReadDoorConfigFile(const std::string& path);
// The same from the file's text; name is what the messages call the file.
DoorConfig ParseDoorConfig(std::string_view text, std::string_view name);

inline constexpr std::size_t kTaglineWidth = 54;
inline constexpr int kMaxArchivers = 10;

}  // namespace satchel
