// The session's protocol table and the caller's choice from it.
#pragma once

#include <string_view>

#include "session/session.h"

namespace satchel {

// Reads ProtocolListPath into the table. False when the file cannot be read
// (the table then holds only the empty entry).
bool LoadProtocolList(Session& s);
// Chooses the protocol whose letter is `letter` (the stored ProtocolLetter
// when it is empty).
void MatchProtocol(Session& s, std::string_view letter);
// The chosen protocol, nullptr when none is.
const Protocol* ChosenProtocol(const Session& s);

}  // namespace satchel
