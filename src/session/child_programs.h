// Child programs: the command interpreter, the swap runner's interface and
// the sysop's shell, with the local screen saved around them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/local_console.h"
#include "session/session.h"

namespace satchel {

// What a child prints on stdout (Console) or stderr (both) goes to the
// error log, never to the sysop's terminal.
enum class ChildRouting {
  Console,     // stdin the local console (/dev/null when headless)
  CallerLine,  // stdin/stdout the caller's line
};

// Runs a command line through the door's command interpreter; the result
// is the exit status of the last program it ran. A hang-up or a
// termination request ends its programs, and so does the end of the
// caller's time for those on the caller's line.
int RunChild(Session& s, std::string_view command, ChildRouting routing = ChildRouting::Console);
// Kept for its callers: 0 when the child ran, 2 for an empty program,
// 3 when it could not be started. No swap file is ever written.
int SwapRunner(Session& s, std::string_view program, std::string_view tail, int& exit_code,
               std::string_view swap_file);
void SysopShell(Session& s);

struct SavedScreen {
  std::vector<platform::Cell> cells;
  int row = 1, col = 1;
  std::size_t failures = 0;  // failures reported before the save
};
SavedScreen SaveLocalScreen(Session& s);
// The saved cells and cursor, then the failures reported since the save,
// which the sysop must still see.
void RestoreLocalScreen(Session& s, const SavedScreen& saved);

}  // namespace satchel
