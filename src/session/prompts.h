// Page-break prompt and the Enter pause.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

std::string MorePrompt(Session& s);  // "Y", "N", "D" or CR
void PressEnter(Session& s);
// Whether a listing pauses at the caller's page length: not when the
// caller chose non-stop, nor for a page length below 3 (the host's 0
// means no pause).
bool PagesPause(const Session& s);

}  // namespace satchel
