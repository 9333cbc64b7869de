// Creating and closing the files of one packet build.
#include "packet/packet_files.h"

#include "packet/qwk_messages.h"

namespace satchel {

std::string InWorkDirectory(const Session& s, std::string_view name) {
  std::string path = s.config.WorkDirectory;
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += name;
  return path;
}

bool CreatePacketFiles(Session& s, OpenPacket& packet) {
  packet.ConferenceIndexPath.clear();
  if (!packet.PersonalIndex.Create(InWorkDirectory(s, kPersonalIndexName))) return false;
  if (!packet.Messages.Create(InWorkDirectory(s, kMessagesFileName))) return false;
  packet.Messages.Write(ProducerBlock());
  s.packet.RunningBlock = 2;
  return packet.Messages.ok();
}

bool ClosePacketFiles(OpenPacket& packet) {
  bool ok = packet.Messages.Close();
  ok = packet.PersonalIndex.Close() && ok;
  ok = packet.ConferenceIndex.Close() && ok;
  packet.ConferenceIndexPath.clear();
  return ok;
}

}  // namespace satchel
