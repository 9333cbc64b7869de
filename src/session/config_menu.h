// The C command: the caller's packet settings and the pointer tools.
#pragma once

#include "session/session.h"

namespace satchel {

void ConfigurationMenu(Session& s);
void ShowItemNumber(Session& s, std::string_view text);
void SelectProtocol(Session& s);

}  // namespace satchel
