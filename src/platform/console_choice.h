// Choosing the sysop's console from SATCHEL_CONSOLE.
#pragma once

#include <memory>
#include <string>

#include "platform/local_console.h"

namespace satchel::platform {

// SATCHEL_CONSOLE: "auto", "none" or a terminal device path.
// caller_fd is the caller's line descriptor, so that "auto" never takes
// the caller's own terminal as the sysop's.
std::unique_ptr<LocalConsole> OpenConsoleFromEnvironment(int caller_fd);
// What is wrong with SATCHEL_CONSOLE as OpenConsoleFromEnvironment would
// find it ("cannot open console /dev/tty99: ..."); empty when it is usable.
// Opens and closes the device, drawing nothing.
std::string ConsoleSettingProblem();

}  // namespace satchel::platform
