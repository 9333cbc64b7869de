// A control message: a reply addressed to the door's control name, whose
// Subject is a command (ADD, DROP, RESET) for the conference it is in.
#pragma once

#include <string_view>

#include "common/text.h"

namespace satchel {

struct ControlCommand {
  enum class Kind { Add, Drop, Reset, Unknown };
  using Number = NumberRead;
  Kind kind = Kind::Unknown;
  // The conference field of the reply's header.
  Number conference_number = Number::Good;
  long long conference = 0;
  // RESET: the first line of the text.
  Number message_number = Number::Good;
  long long message = 0;
};

// Whether a reply's To field is the control name (case-blind, blanks
// around it ignored): a command for the door, never a message to store.
bool IsControlMessage(std::string_view to);

// The command of a control message, from its header's conference field and
// Subject and the text after the header (lines ended by 0xE3).
ControlCommand ReadControlMessage(std::string_view conference_field, std::string_view subject,
                                  std::string_view text);

}  // namespace satchel
