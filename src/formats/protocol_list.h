// The protocol list file: a count, then three lines per protocol.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satchel {

inline constexpr int kMaxProtocols = 26;
inline constexpr std::size_t kProtocolNameWidth = 55;
inline constexpr std::size_t kProtocolCommandWidth = 63;

struct Protocol {
  std::string letter;  // upper case, one character; empty for entry 0
  int kind = 0;
  std::string name;     // at most 55 characters
  std::string send;     // at most 63 characters
  std::string receive;  // at most 63 characters
};

// The table of a protocol list's text; entry 0 is the empty one, "none
// chosen", and at most 26 follow.
std::vector<Protocol> ParseProtocolList(std::string_view text);
// The table of the file at path; nullopt when it cannot be read.
std::optional<std::vector<Protocol>> ReadProtocolList(const std::string& path);
// The entry whose letter is letter, or 0 when there is none. An empty
// letter never matches, not even an entry whose descriptor line was empty.
int FindProtocol(const std::vector<Protocol>& list, std::string_view letter);
// Entry choice of the list; nullptr for 0 ("none chosen") and past the end.
const Protocol* ProtocolAt(const std::vector<Protocol>& list, int choice);

}  // namespace satchel
