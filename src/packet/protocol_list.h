// The protocol list file and the caller's choice of protocol.
#pragma once

#include <string_view>

#include "session/session.h"

namespace satchel {

inline constexpr int kMaxProtocols = 26;
inline constexpr std::size_t kProtocolNameWidth = 55;
inline constexpr std::size_t kProtocolCommandWidth = 63;

// Parses the text of a protocol list into s.packet.ProtocolList.
void ParseProtocolList(Session& s, std::string_view text);
// Reads ProtocolListPath. False when the file cannot be read (the table
// then holds only the empty entry).
bool ReadProtocolList(Session& s);
// Chooses the protocol whose letter is InputText (the stored
// ProtocolLetter when InputText is empty).
void MatchProtocol(Session& s);

}  // namespace satchel
