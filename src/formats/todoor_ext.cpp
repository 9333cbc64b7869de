// Reading TODOOR.EXT.
#include "formats/todoor_ext.h"

#include <optional>
#include <set>

#include "common/text.h"

namespace satchel {

namespace {

// 0x1A is the DOS end-of-file mark, which may trail the last line. The line feed is not listed
// because the lines are already split at it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\x1A'; }

// The line's blank-separated words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Blanks at the end of a line leave an empty run here, which must not count as a word:
    // ReadAreaLine wants exactly three.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// What the flags ask for; nothing for flags the door does not know.
std::optional<AreaRequest> RequestOf(std::string_view flags) {
  AreaRequest r;
  // A capital D wins wherever it stands, so "aD" deselects. The flags are case-sensitive, unlike
  // the AREA keyword.
  if (flags.find('D') != std::string_view::npos) {
    r.action = AreaRequest::Action::Deselect;
    r.flag = 'D';
    return r;
  }
  // Of several flags the one written first counts: "gp" gives 'g'.
  const std::size_t at = flags.find_first_of("apg");
  if (at == std::string_view::npos) return std::nullopt;
  r.flag = flags[at];
  return r;
}

std::optional<AreaRequest> ReadAreaLine(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() != 3 || !SameUpperAscii(words[0], "AREA")) return std::nullopt;
  std::optional<AreaRequest> r = RequestOf(words[2]);
  if (!r) return std::nullopt;
  r->written = std::string(words[1]);
  r->number = ReadCount(words[1], r->conference);
  return r;
}

}  // namespace

std::vector<AreaRequest> ReadToDoorText(std::string_view text) {
  if (text.size() > kToDoorLimit) {
    // A line the limit cuts could read as another number.
    text = text.substr(0, kToDoorLimit);
    // Keeps whole lines only, up to the last line feed within the limit; with none there, nothing
    // is left to read.
    const std::size_t last_end = text.rfind('\n');
    text = text.substr(0, last_end == std::string_view::npos ? 0 : last_end + 1);
  }
  std::vector<AreaRequest> requests;
  std::set<long long> seen;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::optional<AreaRequest> r = ReadAreaLine(text.substr(at, end - at));
    at = end + 1;
    if (!r) continue;
    // The first request for a conference wins: after "AREA 5 a" a line "AREA 5 D" is dropped.
    // Requests whose number is not Good skip the set and are all kept, repeats included.
    if (r->number == AreaRequest::Number::Good && !seen.insert(r->conference).second) continue;
    requests.push_back(std::move(*r));
  }
  return requests;
}

}  // namespace satchel
