// Page-break prompt and the Enter pause.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

std::string MorePrompt(Session& s);  // "Y", "N", "D" or CR
void PressEnter(Session& s);

}  // namespace satchel
