// The sysop's console drawn with ncurses on a terminal device.
#pragma once

#include <memory>
#include <string>

#include "platform/local_console.h"

namespace satchel::platform {

// Takes ownership of fd (an open terminal). Returns null, with the reason in
// *error, when ncurses cannot run on it.
std::unique_ptr<LocalConsole> OpenNcursesConsole(int fd, std::string* error);

}  // namespace satchel::platform
