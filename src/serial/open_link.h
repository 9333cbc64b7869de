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

}  // namespace satchel::serial
