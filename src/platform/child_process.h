// Starting programs for the command interpreter: the PATH lookup as the
// door does it, and posix_spawn with the child's stdio wired up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_interpreter.h"

namespace satchel::platform {

// The executable a command word names: a path (mapped) when it holds a
// directory, else the first PATH directory holding the name as written,
// then in lower case. nullopt when there is none.
std::optional<std::string> FindProgram(std::string_view word);

// Starts program (a path, or a name posix_spawnp finds on PATH) with argv
// and waits. The exit status, 128 + signal for a killed child, -1 when it
// could not be started.
int SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                 const ChildStdio& stdio);

}  // namespace satchel::platform
