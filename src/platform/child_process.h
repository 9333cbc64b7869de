// Starting programs for the command interpreter: the PATH lookup as the
// door does it, and posix_spawn with the child's stdio wired up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_interpreter.h"

namespace satchel::platform {

// What a command word runs: a program, or a batch file for the interpreter.
struct FoundCommand {
  std::string path;  // native
  bool batch = false;
};

// The one lookup of command words; see the rule where it is defined.
// nullopt when the word names nothing that may run.
std::optional<FoundCommand> FindCommand(std::string_view word);

// Starts program (a path, or a name posix_spawnp finds on PATH) with argv
// and waits. The exit status, 128 + signal for a killed child, -1 when it
// could not be started.
int SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                 const ChildStdio& stdio, const ChildControl& control = {});

}  // namespace satchel::platform
