// LoadHostData: the host's files into the session, in start-up order.
#include "session/load_host_data.h"

#include <algorithm>
#include <string>

#include "host/conference_table.h"
#include "host/host_config.h"
#include "session/door_user.h"
#include "session/protocol_choice.h"
#include "terminal/output.h"

namespace satchel {

// Fills the session's host data in steps that build on one another. The door user is loaded first,
// because the caller's conference count sizes the tables and the current conference picks what is
// read into them. The host configuration follows, giving the node number and the caller log path
// that the last step opens.
void TakeHostConfig(Session& s) {
  s.host.Config = ReadHostConfig(s.config.NodeDirectory);
  s.config.NodeNumber = s.host.Config.NodeNumber;
}

void LoadConferenceTable(Session& s) {
  PrintText(s, TextColour::Green, std::string(kCrLf) + "Reading all high/low message numbers...");
  ReadConferenceTables(s.host, s.caller.CurrentConference);
}

void SizeHostTables(Session& s) {
  HostState& h = s.host;
  // A negative count becomes 0 and one above kMaxConferences is cut to it. A count of 3 then gives
  // 5 blank ConferenceTable entries and 4 zeroed slots in each message number list, while ScanList
  // is left empty with room for 4.
  h.ConferenceCount = std::clamp(s.caller.ConferenceCount, 0, kMaxConferences);
  const auto n = static_cast<std::size_t>(h.ConferenceCount);
  h.ConferenceTable.assign(n + 2, ConferenceEntry{std::string(confdata::kConfNameWidth, ' '),
                                                  std::string(confdata::kConfMessagePathWidth, ' ')});
  h.ScanList.clear();
  h.ScanList.reserve(n + 1);
  h.ConfHighMsg.assign(n + 1, 0);
  h.ConfLowMsg.assign(n + 1, 0);
}

void LoadHostData(Session& s) {
  LoadDoorUser(s);
  SizeHostTables(s);
  TakeHostConfig(s);
  LoadConferenceTable(s);
  LoadProtocolList(s);
  MatchProtocol(s, "");
  OpenConsoleAndLog(s, s.host.Config.CallerLogPath);
}

}  // namespace satchel
