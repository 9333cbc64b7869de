// A message with its texts owned, and the tests' way of storing messages
// through the door's writer as the import does: staged into a run, then
// the run written.
#pragma once

#include <span>

#include "common/bytes.h"
#include "host/message_base.h"

namespace satchel {

using NewMessage = BasicNewMessage<Bytes>;

inline MessageFields FieldsOf(const NewMessage& m) {
  return MessageFields{m.Status, m.Reference, m.BlockCount, m.Date, m.Time, m.To, m.From, m.Subject, m.Echo, m.Text};
}

// All of them or none: false, and nothing counted, when one is refused or
// a write fails.
inline bool AppendMessages(LockedMessageBase& base, std::span<const NewMessage> messages) {
  MessageRun run;
  for (const NewMessage& m : messages)
    if (!base.Stage(run, FieldsOf(m))) return false;
  return messages.empty() || base.Write(run);
}

inline bool AppendMessage(LockedMessageBase& base, const NewMessage& message) {
  return AppendMessages(base, std::span<const NewMessage>(&message, 1));
}

}  // namespace satchel
