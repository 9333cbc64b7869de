// Reading the extended header lines of a reply's text, and keeping a text's
// top lines from showing a reader fields its header does not have.
#include "formats/qwke_header_lines.h"

#include "common/text.h"

namespace satchel {

namespace {

constexpr char kLineEnd = '\xE3';

enum class Field { None, To, From, Subject };
struct Keyword {
  std::string_view word;
  Field field;
};
constexpr Keyword kKeywords[] = {{"To:", Field::To}, {"From:", Field::From}, {"Subject:", Field::Subject}};

// The keyword a line begins with, in any case.
const Keyword* KeywordOf(std::string_view line) {
  for (const Keyword& k : kKeywords)
    if (line.size() >= k.word.size() && SameUpperAscii(line.substr(0, k.word.size()), k.word)) return &k;
  return nullptr;
}

std::string ValueOf(std::string_view rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.remove_suffix(1);
  return std::string(rest);
}

template <class Fields, class Member>
Member& FieldOf(Fields& fields, Field f) {
  switch (f) {
    case Field::To: return fields.to;
    case Field::From: return fields.from;
    default: return fields.subject;
  }
}

}  // namespace

bool ExtendsField(std::string_view field, std::string_view value) {
  const std::string_view f = TrimmedName(field);
  const std::string_view v = TrimmedName(value);
  return !f.empty() && v.size() >= f.size() && SameUpperAscii(v.substr(0, f.size()), f);
}

bool HasHeaderLines(std::string_view text) { return KeywordOf(text) != nullptr; }

std::optional<std::string> GuardHeaderLines(std::string_view text, const GuardedFields& fields, bool keep_length) {
  std::optional<std::string> out;
  std::size_t at = 0, copied = 0;
  while (at < text.size()) {
    // A reader looks at the top lines that begin with a keyword, ended or not.
    const std::string_view rest = text.substr(at);
    const Keyword* key = KeywordOf(rest);
    if (key == nullptr) break;
    std::size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) end = rest.size();
    const auto& field = FieldOf<const GuardedFields, const std::optional<std::string_view>>(fields, key->field);
    if (field && !ExtendsField(*field, ValueOf(rest.substr(key->word.size(), end - key->word.size())))) {
      if (!out) out.emplace();
      out->append(text.substr(copied, at - copied)).push_back(' ');
      copied = keep_length ? at + 1 : at;
    }
    at += end + 1;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

QwkeHeaderLines ReadQwkeHeaderLines(std::string_view text) {
  QwkeHeaderLines found;
  std::size_t at = 0;
  for (;;) {
    // The keyword first: most texts begin with none, and are not scanned.
    const std::string_view rest = text.substr(at);
    const Keyword* key = KeywordOf(rest);
    if (key == nullptr) return found;
    std::optional<std::string>& field = FieldOf<QwkeHeaderLines, std::optional<std::string>>(found, key->field);
    if (field.has_value()) return found;
    const std::size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) return found;  // a line must be ended
    field = ValueOf(rest.substr(key->word.size(), end - key->word.size()));
    at += end + 1;
  }
}

}  // namespace satchel
