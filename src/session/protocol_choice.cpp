// The caller's protocol: chosen by letter, remembered as the letter.
#include "session/protocol_choice.h"

#include "formats/protocol_list.h"

namespace satchel {

bool LoadProtocolList(Session& s) {
  auto list = ReadProtocolList(s.config.ProtocolListPath);
  // On failure one default entry keeps index 0 valid. ProtocolChoice keeps its index into the old
  // table until MatchProtocol runs again.
  s.packet.ProtocolList = list ? std::move(*list) : std::vector<Protocol>(1);
  // Moving the list out leaves the optional engaged, so this still tells whether the read worked.
  return list.has_value();
}

const Protocol* ChosenProtocol(const Session& s) { return ProtocolAt(s.packet.ProtocolList, s.packet.ProtocolChoice); }

void MatchProtocol(Session& s, std::string_view letter) {
  const std::string wanted(letter.empty() ? std::string_view(s.caller.ProtocolLetter) : letter);
  PacketState& p = s.packet;
  p.ProtocolChoice = FindProtocol(p.ProtocolList, wanted);
  // A letter the table lacks is forgotten; a match stores the letter as the table has it.
  s.caller.ProtocolLetter.clear();
  if (p.ProtocolChoice == 0) return;
  s.caller.ProtocolLetter = p.ProtocolList[p.ProtocolChoice].letter;
  p.ProtocolKind = p.ProtocolList[p.ProtocolChoice].kind;
}

}  // namespace satchel
