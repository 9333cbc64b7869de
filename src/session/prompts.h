// Page-break prompt and the Enter pause.
#pragma once

#include "session/session.h"

namespace satchel {

void MorePrompt(Session& s);  // leaves "Y", "N", "D" or CR in InputText
void PressEnter(Session& s);
// Whether a listing pauses at the caller's page length: not when the
// caller chose non-stop, nor for a page length below 3 (the host's 0
// means no pause).
bool PagesPause(const Session& s);

}  // namespace satchel
