// PCBOARD.DAT, the host's configuration.
#pragma once

#include <optional>
#include <string_view>

#include "common/startup_error.h"
#include "host/host_state.h"

namespace satchel {

namespace hostdat {
inline constexpr int kUserIndexDir = 28;
inline constexpr int kUsersFile = 29;
inline constexpr int kCallerLog = 30;
inline constexpr int kConferenceData = 31;
inline constexpr int kNetworkFlag = 90;
inline constexpr int kNodeNumber = 91;
inline constexpr int kUsersInfo = 180;
inline constexpr int kLinesNeeded = 180;
}  // namespace hostdat

// The leading decimal number of a line, optionally signed; 0 when none.
std::int16_t LeadingNumber(std::string_view line);
// The values of PCBOARD.DAT's text, as the file holds them (no node number
// or ".@@@" added); nullopt when it has fewer than 180 lines.
std::optional<HostConfig> ParseHostConfig(std::string_view text);
// node_directory + "\pcboard.dat".
std::string HostConfigPath(std::string_view node_directory);
// Reads HostConfigPath, adds the node number to the caller log path when
// networked and ".@@@" to the conference data path. Throws StartupError
// naming the file.
HostConfig ReadHostConfig(std::string_view node_directory);

}  // namespace satchel
