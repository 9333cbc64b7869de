// Starting programs for the command interpreter: the PATH lookup as the
// door does it, and posix_spawn with the child's stdio wired up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace satchel::platform {

// Where a child's stdio goes.
struct ChildStdio {
  int in = -1, out = -1, err = -1;  // -1: /dev/null
  // When `in` is a pseudo-terminal, the child reads it through a pipe the
  // door feeds: a child that flushes its terminal as it ends (sz does) would
  // otherwise throw away its own last bytes before the caller's side has
  // read them.
  bool relay_pty_input = false;
};

// What the door asks of a running child besides its stdio.
struct ChildControl {
  // Asked at least ten times a second while the child runs; once it says
  // true, the child and all it started are ended (SIGTERM, SIGKILL two
  // seconds later). A child with this set runs in a session of its own.
  std::function<bool()> end_now;
  // The largest file the child may write (RLIMIT_FSIZE); 0 for no limit.
  long long max_file_size = 0;
};

// The exit status of a child that the file-size limit ended (128 + SIGXFSZ).
extern const int kFileLimitStatus;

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
