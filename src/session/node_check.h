// satchel --check: every file and program a session of this node would
// need, read through the door's own readers, with nothing changed or locked.
// It stands for node_check.cpp and node_check_host.cpp, the host's files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace satchel {

// The problems found, one line each: "FILE: what is wrong (line N)" or
// "(field)", with the setting or fix where there is one. Empty when the
// node is ready.
std::vector<std::string> CheckNode(const std::string& config_path);

// Prints the problems and a summary on stdout; 0 when the node is ready,
// 1 otherwise.
int RunNodeCheck(const std::string& config_path);

// Control characters as the sysop's terminal shows them harmlessly: C0 and
// DEL in caret form (ESC is ^[), C1 (a byte of its own or UTF-8) as <9B>.
std::string VisibleControls(std::string_view text);

// What a host reader finds wrong in a message base: the header against its
// index, and every index entry against the message file. Empty when sound.
std::vector<std::string> MessageBaseProblems(std::string_view message_path);

}  // namespace satchel
