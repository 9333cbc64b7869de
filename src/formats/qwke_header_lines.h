// The lines an extended QWK reader puts at the top of a reply's text for
// header fields longer than their 25 characters: "To: ", "From: " and
// "Subject: " followed by the whole field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace satchel {

struct QwkeHeaderLines {
  std::optional<std::string> to, from, subject;
};

// The lines at the very top of a reply's text (each ended by 0xE3), the
// keywords in any case, each once, up to the first line that is none of
// them. The text itself is left as it is.
QwkeHeaderLines ReadQwkeHeaderLines(std::string_view text);

}  // namespace satchel
