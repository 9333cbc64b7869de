// What a caller's offline reader asks of the door in a reply packet:
// control messages and TODOOR.EXT, carried out on the caller's own
// conference selection and pointers, each with its line in the import's
// table. Nothing of them is stored in a base.
#pragma once

#include <string_view>

#include "formats/control_message.h"
#include "reply/import_screen.h"
#include "session/session.h"

namespace satchel {

// A control message: to is its To field as it came, conference_field its
// header's conference field.
void CarryOutControlMessage(Session& s, ImportScreen& screen, const ControlCommand& command,
                            std::string_view to, std::string_view conference_field);

// The work directory's TODOOR.EXT, found in any case, when the packet had one.
void CarryOutToDoorFile(Session& s, ImportScreen& screen);

}  // namespace satchel
