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

// Whether a line's value carries a header field whole: it begins with the
// field, trimmed and not empty, in any case.
bool ExtendsField(std::string_view field, std::string_view value);

// The header fields a reader must not be shown otherwise by a line; one
// left out is not looked at.
struct GuardedFields {
  std::optional<std::string_view> from, to, subject;
};
// The text with one space put before each line of its top lines (those
// that begin with one of the keywords) that names a guarded field and does
// not extend it, so that no reader takes it; nullopt when none needs it.
// With keep_length, the line's first character becomes the space instead.
std::optional<std::string> GuardHeaderLines(std::string_view text, const GuardedFields& fields,
                                            bool keep_length = false);
// Whether the text begins with one of the keywords.
bool HasHeaderLines(std::string_view text);

}  // namespace satchel
