// Page-break prompt and the Enter pause.
#pragma once

#include "session/session.h"

namespace satchel {

void MorePrompt(Session& s);  // leaves "Y", "N", "D" or CR in InputText
void PressEnter(Session& s);

}  // namespace satchel
