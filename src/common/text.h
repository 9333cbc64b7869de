// Small text helpers shared by the door's folders.
#pragma once

#include <string>
#include <string_view>

namespace satchel {

// Upper case of the ASCII letters only: names, commands and answers are
// CP437, which no locale's case rules fit.
inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace satchel
