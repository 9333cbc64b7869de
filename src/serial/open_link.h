// Chooses the caller's line from its setting: "stdio", "fd:N" or a device.
#pragma once

#include <memory>
#include <string>

#include "serial/link.h"

namespace satchel::serial {

// Opens the line that SATCHEL_LINK names ("stdio", "fd:N" or a device path).
// Never fails: a line that cannot be opened is returned as one whose
// Activate() reports no driver, and failure (when given) says why, naming
// the setting and the path; it is left empty when the line opened.
std::unique_ptr<Link> OpenLinkFromEnvironment(std::string* failure = nullptr);
std::unique_ptr<Link> OpenLink(const std::string& spec, std::string* failure = nullptr);

// What OpenLinkFromEnvironment would find wrong with SATCHEL_LINK, in its
// words, without opening the line (a serial port opened raises DTR): a
// malformed descriptor, a device that is missing or not a terminal device.
// The descriptors of stdio and fd:N are the BBS's to give, so only their
// form is checked. Empty when nothing is wrong.
std::string LinkSettingProblem();

}  // namespace satchel::serial
