// Display files: menus and help with @X colour codes and the @FIRST@ macro,
// shown page by page on both screens.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace satchel {

// A missing file shows nothing.
void ShowDisplayFile(Session& s, std::string_view name);
// One line holding "@X", shown with its line end.
void ShowColourCodeLine(Session& s, std::string_view line);
// Every "@FIRST@", in any case, replaced by the first name.
std::string SubstituteFirstName(std::string line, std::string_view first_name);
void SubstituteFirstName(Session& s, std::string& line);

}  // namespace satchel
