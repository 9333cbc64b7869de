// QWK index records and the per-conference index files.
#include "packet/qwk_index.h"

#include "host/mbf.h"

namespace satchel {

std::string IndexRecord(std::int32_t block, int conference) {
  std::string record = LongToMbf(block);
  // The record has one byte for the conference; 256 and up keep their low bits.
  record += static_cast<char>(conference & 0xFF);
  return record;
}

std::string ConferenceIndexName(int conference) {
  std::string name = "00" + std::to_string(conference) + ".NDX";
  return name.substr(name.size() - 7);
}

void AppendIndexRecord(BufferedWriter& index, std::int32_t block, int conference) {
  index.Write(IndexRecord(block, conference));
}

bool OpenConferenceIndex(Session& s, OpenPacket& packet, int conference) {
  CloseConferenceIndex(packet);
  std::string path = InWorkDirectory(s, ConferenceIndexName(conference));
  if (!packet.ConferenceIndex.Create(path)) return false;
  packet.ConferenceIndexPath = path;
  return true;
}

void CloseConferenceIndex(OpenPacket& packet) {
  packet.ConferenceIndex.Close();
  packet.ConferenceIndexPath.clear();
}

void RemoveEmptyConferenceIndex(OpenPacket& packet) {
  if (packet.ConferenceIndexPath.empty()) return;
  packet.ConferenceIndex.Close();
  platform::DeleteFile(packet.ConferenceIndexPath);
  packet.ConferenceIndexPath.clear();
}

}  // namespace satchel
