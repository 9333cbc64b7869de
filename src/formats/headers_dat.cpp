// Reading HEADERS.DAT.
#include "formats/headers_dat.h"

#include "common/text.h"

namespace satchel {

namespace {

// Returns a view into the same text, so it lasts no longer than its argument. A CR is dropped only
// at the end, where a CR LF line leaves one.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "[80]" -> 0x80; nullopt when the line names no offset.
std::optional<long long> SectionOffset(std::string_view line) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view hex = line.substr(1, line.size() - 2);
  // Twelve hex digits are 48 bits, so the sum below cannot overflow; leading zeros count towards
  // the twelve.
  if (hex.size() > 12) return std::nullopt;
  long long n = 0;
  for (char c : hex) {
    const char l = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    if (l >= '0' && l <= '9') n = n * 16 + (l - '0');
    else if (l >= 'a' && l <= 'f') n = n * 16 + (l - 'a' + 10);
    else return std::nullopt;
  }
  return n;
}

}  // namespace

std::map<long long, HeadersDatFields> ReadHeadersDat(std::string_view text) {
  std::map<long long, HeadersDatFields> out;
  // Points into the map; it stays valid as sections are added, because std::map does not move its
  // elements.
  HeadersDatFields* section = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trimmed(text.substr(at, end - at));
    at = end + 1;
    if (line.empty()) {
      section = nullptr;  // a blank line ends a section
      continue;
    }
    if (line.front() == '[') {
      const std::optional<long long> offset = SectionOffset(line);
      // A bad section name clears the pointer, so its lines do not land in the section before. A
      // repeated offset reopens the same entry, and later values replace earlier ones.
      section = offset ? &out[*offset] : nullptr;
      continue;
    }
    if (section == nullptr) continue;
    // The first colon or equals sign splits the line, so "Subject: a=b" keeps "a=b" as its value.
    const std::size_t colon = line.find_first_of(":=");
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string value(Trimmed(line.substr(colon + 1)));
    if (SameUpperAscii(name, "To")) {
      section->to = value;
    } else if (SameUpperAscii(name, "Subject")) {
      section->subject = value;
    } else if (SameUpperAscii(name, "Conference")) {
      section->conference = WrittenNumber(value).value_or(-1);  // not a number: disagrees
    }
  }
  return out;
}

}  // namespace satchel
