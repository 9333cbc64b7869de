// The door's own command interpreter: runs the command lines and batch files
// the door builds, without /bin/sh, so no text from a host file or a caller
// can inject shell syntax.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"

namespace satchel::platform {

struct CommandContext {
  ChildStdio stdio;            // for every program run
  ChildControl control;        // likewise
  // "Bad command or file name" and the like, shown on the local console.
  std::function<void(std::string_view)> report;
  // What failed, for the door's error log, once for each failure: the
  // operation ("running", "CD", "writing"), the command word, directory or
  // file, and the cause (strerror, or an exit status or signal).
  std::function<void(std::string_view operation, std::string_view subject, std::string_view cause)> failed;
};

// Runs one command line: built-ins COPY, CD, X:, REM, ECHO; NAME.BAT runs
// as a batch file; anything else is a program on PATH. ">NUL" and the like
// send stdout to /dev/null. Returns the exit status of the last program
// run (0 for built-ins that worked, non-zero when they failed, 127 when the
// program was not found).
int RunCommandLine(std::string_view line, const CommandContext& ctx);

// Runs a batch file line by line; the result is that of the last line run.
int RunBatchFile(std::string_view path, const CommandContext& ctx);

// The first command word of a line that would give "Bad command or file
// name", found as RunCommandLine finds it and followed into batch files;
// nullopt when everything is found. Nothing is run.
std::optional<std::string> MissingProgram(std::string_view line);

// Starts a program with arguments (no interpretation) and waits.
// Returns its exit status, or -1 when it could not be started.
int SpawnAndWait(const std::vector<std::string>& argv, const ChildStdio& stdio,
                 const ChildControl& control = {});

}  // namespace satchel::platform
