// Page-break prompt, the Enter pause and the abort-key test.
#pragma once

#include "session/session.h"

namespace satchel {

void MorePrompt(Session& s);  // leaves "Y", "N", "D" or CR in InputText
void PressEnter(Session& s);
bool CheckAbortKey(Session& s);  // Ctrl-K or space on either keyboard

}  // namespace satchel
