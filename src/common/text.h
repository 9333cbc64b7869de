// Small text helpers shared by the door's folders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satchel {

// Upper case of the ASCII letters only: names, commands and answers are
// CP437, which no locale's case rules fit.
inline char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}
// The last two digits of a number, zero-padded: "07" for 7, "26" for 2026.
inline std::string TwoDigits(long n) {
  const long d = ((n % 100) + 100) % 100;
  return {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

// Equal but for the case of ASCII letters.
inline bool SameUpperAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

// A person's name as the door compares it: spaces and NULs around it gone.
inline std::string_view TrimmedName(std::string_view name) {
  std::size_t from = 0, to = name.size();
  while (from < to && (name[from] == ' ' || name[from] == '\0')) ++from;
  while (to > from && (name[to - 1] == ' ' || name[to - 1] == '\0')) --to;
  return name.substr(from, to - from);
}
// Readers keep names as typed and the host stores them upper case, so two
// names are the same person when they match trimmed and case-blind.
inline bool SameName(std::string_view a, std::string_view b) { return SameUpperAscii(TrimmedName(a), TrimmedName(b)); }
// The form a name is kept under as a key.
inline std::string NameKey(std::string_view name) { return UpperAscii(TrimmedName(name)); }
// Whether the name, trimmed, begins with word, case-blind.
inline bool NameStartsWith(std::string_view name, std::string_view word) {
  const std::string_view n = TrimmedName(name);
  return n.size() >= word.size() && SameUpperAscii(n.substr(0, word.size()), word);
}

// How many bytes from the start of p are printable (not below a space),
// looked at eight at a time.
inline std::size_t PrintableRun(const char* p, std::size_t n) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + j, 8);
    // Non-zero when any of the eight bytes is below a space.
    if (((x - kEachByte * ' ') & ~x & kHighBits) != 0) break;
  }
  while (j < n && static_cast<unsigned char>(p[j]) >= ' ') ++j;
  return j;
}

// A number as a caller wrote it where nothing else may stand: blanks around
// it, an optional minus sign, digits. nullopt for anything else. Wider
// values read as +-kWrittenNumberCap, beyond every range they are held to.
inline constexpr long long kWrittenNumberCap = 1'000'000'000'000LL;
// How a number the caller wrote reads where it must not be negative.
enum class NumberRead { Good, Negative, NotANumber };
inline std::optional<long long> WrittenNumber(std::string_view text) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  const bool negative = i < end && text[i] == '-';
  if (negative) ++i;
  if (i == end) return std::nullopt;
  long long value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = std::min(value * 10 + (text[i] - '0'), kWrittenNumberCap);
  }
  return negative ? -value : value;
}
// The same, into value when it is Good.
inline NumberRead ReadCount(std::string_view text, long long& value) {
  const std::optional<long long> n = WrittenNumber(text);
  if (!n) return NumberRead::NotANumber;
  if (*n < 0) return NumberRead::Negative;
  value = *n;
  return NumberRead::Good;
}

// The widest line the door writes: a terminal of 80 columns that wraps at
// its last column would add a blank line after an 80th character.
inline constexpr std::size_t kLineWidth = 79;

// A text broken into lines of at most width characters, between words
// where it can be; a word wider than a line is cut. Blanks at a break go.
inline std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    std::size_t next = cut;
    if (cut == std::string_view::npos || cut == 0) {
      cut = width;
      next = width;
    }
    while (cut > 0 && text[cut - 1] == ' ') --cut;
    lines.emplace_back(text.substr(0, cut));
    while (next < text.size() && text[next] == ' ') ++next;
    text.remove_prefix(next);
  }
  if (!text.empty() || lines.empty()) lines.emplace_back(text);
  return lines;
}

// dir + "\" + name, as a DOS path the file layer maps: the one way a name
// is put into a directory; no second separator
// after a directory that ends in one or after a bare drive.
inline std::string InDirectory(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += name;
  return path;
}

}  // namespace satchel
