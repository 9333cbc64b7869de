// DOS wildcard matching on whole names: "*" any run, "?" one character,
// case-blind, with DOS's habit that "*.*" and "NAME.*" also match names
// that have no dot at all.
#include <cctype>

#include "platform/files.h"

namespace satchel::platform {

namespace {

bool SameChar(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool Glob(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && SameChar(p[pi], n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  const bool has_dot = name.find('.') != std::string_view::npos;
  if (has_dot) return false;
  // A name without a dot has an empty extension, which ".*" and "." match.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  if (pattern.size() >= 2 && pattern.back() == '.' && pattern[pattern.size() - 2] != '.')
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

}  // namespace satchel::platform
