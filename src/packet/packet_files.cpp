// Writing, creating and closing the files of one packet build.
#include "packet/packet_files.h"

#include <vector>

#include "formats/control_file.h"
#include "formats/door_id.h"
#include "formats/toreader_ext.h"
#include "host/conference_table.h"
#include "platform/files.h"

namespace satchel {

// Builds the paths of the packet's files in the work directory, writes the small ones whole and
// opens and closes those that stay open during the scan. CONTROL.DAT and TOREADER.EXT both walk
// the host's ScanList, so they name the same conferences in the same order. Every step reports
// failure as false.
std::string InWorkDirectory(const Session& s, std::string_view name) {
  return InDirectory(s.config.WorkDirectory, name);
}

bool WriteControlFile(Session& s) {
  const DoorConfig& c = s.config;
  ControlFileValues v{c.BbsName, c.BbsCity, c.BbsPhone, c.SysopName, c.BbsId, s.clock.Today(), s.clock.Now(),
                      s.caller.UserName, {}, c.WelcomeFile, c.NewsFile, c.GoodbyeFile};
  for (int conference : s.host.ScanList) {
    const ConferenceEntry* entry = ConferenceAt(s.host, conference);
    // A conference without a table entry is still listed, with an empty name.
    v.conferences.push_back({conference, entry != nullptr ? std::string_view(entry->ConfName) : std::string_view()});
  }
  return platform::WriteWholeFile(InWorkDirectory(s, kControlFileName), ControlFileText(v));
}

bool WriteReaderFiles(const Session& s) {
  std::vector<ReaderArea> areas;
  for (int conference : s.host.ScanList) {
    // The range is checked before the number indexes ConfSelected; a conference outside it is
    // written as not selected.
    const bool listed = conference >= 0 && conference < kConfSlots;
    areas.push_back({conference, listed && s.host.ConfSelected[static_cast<std::size_t>(conference)]});
  }
  return platform::WriteWholeFile(InWorkDirectory(s, kDoorIdName), DoorIdText(kHostSystemName)) &&
         platform::WriteWholeFile(InWorkDirectory(s, kToReaderName), ToReaderText(areas));
}

bool CreatePacketFiles(Session& s, OpenPacket& packet) {
  packet.ConferenceIndex.Path.clear();
  if (!OpenPersonalIndex(packet.PersonalIndex, s.config.WorkDirectory)) return false;
  return packet.Messages.Create(InWorkDirectory(s, kMessagesFileName), s.config.TaglineText);
}

bool ClosePacketFiles(OpenPacket& packet) {
  bool ok = packet.Messages.Close();
  // Close stands left of && so that it runs even after an earlier failure; the other way round,
  // one failed file would leave the next ones open.
  ok = packet.PersonalIndex.Close() && ok;
  ok = packet.ConferenceIndex.Out.Close() && ok;
  packet.ConferenceIndex.Path.clear();
  return ok;
}

}  // namespace satchel
