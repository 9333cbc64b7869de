// The door's command line as a Linux program takes it: --help, --version
// and --check before anything else, otherwise the configuration path.
#pragma once

#include <string>
#include <vector>

namespace satchel {

enum class CommandAction { RunDoor, Help, Version, Check, Usage };

struct CommandOptions {
  CommandAction action = CommandAction::Usage;
  // RunDoor: the words after the program name joined again, as DOS gave
  // them to the door. Check: the configuration path.
  std::string argument;
  // Usage: what was wrong, empty for a missing configuration path.
  std::string error;
};

// Exit status of a command line that is not understood.
inline constexpr int kUsageStatus = 2;

CommandOptions ParseCommandOptions(const std::vector<std::string>& args);  // without argv[0]
std::string UsageText();
std::string HelpText();
// "satchel v1.0ß16" and the build's git describe, UTF-8.
std::string VersionText(const std::string& build_describe);

}  // namespace satchel
