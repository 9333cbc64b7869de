// Reading a control message.
#include "formats/control_message.h"

#include "common/text.h"
#include "formats/door_id.h"

namespace satchel {

namespace {

// The result is a view into the argument, so it lives only as long as those bytes do.
std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\0' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole trimmed subject must match: " drop " is Drop, but "DROP 5" is Unknown.
ControlCommand::Kind KindOf(std::string_view subject) {
  const std::string_view word = Trimmed(subject);
  if (SameUpperAscii(word, "ADD")) return ControlCommand::Kind::Add;
  if (SameUpperAscii(word, "DROP")) return ControlCommand::Kind::Drop;
  if (SameUpperAscii(word, "RESET")) return ControlCommand::Kind::Reset;
  return ControlCommand::Kind::Unknown;
}

}  // namespace

bool IsControlMessage(std::string_view to) { return SameUpperAscii(Trimmed(to), kControlName); }

ControlCommand ReadControlMessage(std::string_view conference_field, std::string_view subject,
                                  std::string_view text) {
  ControlCommand c;
  c.kind = KindOf(subject);
  // ReadCount sets the value only for Good. "-3" reads as Negative and a blank field as
  // NotANumber, and both leave conference at 0, so test conference_number first.
  c.conference_number = ReadCount(Trimmed(conference_field), c.conference);
  if (c.kind == ControlCommand::Kind::Reset) {
    // QWK lines end with 0xE3; some readers end them with CR LF.
    const std::size_t end = text.find_first_of(std::string_view("\xE3\r\n", 3));
    // Without a line end, end is npos and the whole text is taken. "120" before the first 0xE3
    // gives 120; an empty first line is NotANumber. For other kinds message_number stays Good
    // though nothing was read.
    c.message_number = ReadCount(Trimmed(text.substr(0, end)), c.message);
  }
  return c;
}

}  // namespace satchel
