// ReadLine: the one way the door reads an answer from either keyboard.
#pragma once

#include "session/session.h"

namespace satchel {

void ReadLine(Session& s);

}  // namespace satchel
