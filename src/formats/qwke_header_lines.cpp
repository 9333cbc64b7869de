// Reading the extended header lines of a reply's text.
#include "formats/qwke_header_lines.h"

#include "common/text.h"

namespace satchel {

namespace {

constexpr char kLineEnd = '\xE3';

bool StartsWithWord(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && SameUpperAscii(line.substr(0, word.size()), word);
}

std::string ValueOf(std::string_view rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

bool ExtendsField(std::string_view field, std::string_view value) {
  const std::string_view f = TrimmedName(field);
  const std::string_view v = TrimmedName(value);
  return !f.empty() && v.size() >= f.size() && SameUpperAscii(v.substr(0, f.size()), f);
}

bool HasHeaderLines(std::string_view text) {
  for (std::string_view word : {"To:", "From:", "Subject:"})
    if (StartsWithWord(text, word)) return true;
  return false;
}

std::optional<std::string> GuardHeaderLines(std::string_view text, const GuardedFields& fields, bool keep_length) {
  struct Key {
    std::string_view word;
    std::optional<std::string_view> GuardedFields::*field;
  };
  static constexpr Key kKeys[] = {
      {"To:", &GuardedFields::to},
      {"From:", &GuardedFields::from},
      {"Subject:", &GuardedFields::subject},
  };
  std::optional<std::string> out;
  std::size_t at = 0, copied = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const Key* key = nullptr;
    for (const Key& k : kKeys)
      if (StartsWithWord(rest, k.word)) key = &k;
    if (key == nullptr) break;
    std::size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) end = rest.size();
    const std::optional<std::string_view>& field = fields.*(key->field);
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
  struct Key {
    std::string_view word;
    std::optional<std::string> QwkeHeaderLines::*field;
  };
  static constexpr Key kKeys[] = {
      {"To:", &QwkeHeaderLines::to},
      {"From:", &QwkeHeaderLines::from},
      {"Subject:", &QwkeHeaderLines::subject},
  };
  std::size_t at = 0;
  for (;;) {
    // The keyword first: most texts begin with none, and are not scanned.
    const std::string_view rest = text.substr(at);
    const Key* key = nullptr;
    for (const Key& k : kKeys)
      if (StartsWithWord(rest, k.word)) key = &k;
    if (key == nullptr || (found.*(key->field)).has_value()) return found;
    const std::size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) return found;  // a line must be ended
    found.*(key->field) = ValueOf(rest.substr(key->word.size(), end - key->word.size()));
    at += end + 1;
  }
}

}  // namespace satchel
