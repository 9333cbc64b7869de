// The conference scan of a download: CONTROL.DAT with DOOR.ID and
// TOREADER.EXT, the on-screen table, the export of each selected
// conference and the pointers it moves.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "packet/download_steps.h"
#include "packet/export_conference.h"
#include "packet/packet_files.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Fills the packet with the caller's unread messages: ScanConferences writes the control and
// reader files, opens the packet files and takes the ScanList in order, and ScanConference exports
// each selected conference with something new. Counts add up in the session's PacketState, and
// last-read pointers move as soon as a conference is exported, before the caller has confirmed the
// download. A caller of this code must therefore roll the pointers back when the packet fails or
// is refused.
constexpr char kScanningText[] = "Scanning Conferences, SPACE Aborts ...";
constexpr char kHeadTop[] = "                                   High    Last    Your    Total";
constexpr char kHeadBottom[] = " Num     Conference                Msg     Read    Msgs    Msgs";
constexpr char kHeadRule[] = "-----  -------------------------  ------  ------  ------  ------";
constexpr char kGap[] = "  ";
// These widths and kGap match the dashes of kHeadRule; change them together or the columns drift
// from their headings.
constexpr int kNumberColumn = 5;
constexpr int kCountColumn = 6;

std::string Column(long long n, int width) { return PadLeft(std::to_string(n), width); }

void ShowTableHead(Session& s) {
  PrintLine(s, TextColour::Green, std::string(kCrLf) + kScanningText);
  PrintLine(s, TextColour::Cyan, kHeadTop);
  PrintLine(s, kHeadBottom);
  PrintLine(s, TextColour::White, kHeadRule);
}

void ShowRowStart(Session& s, int conference, std::size_t element) {
  const HostState& h = s.host;
  PrintText(s, TextColour::Red, Column(conference, kNumberColumn) + kGap);
  PrintText(s, TextColour::Green, h.ConferenceTable[element].ConfName + kGap);
  PrintText(s, TextColour::Cyan, Column(h.ConfHighMsg[element], kCountColumn) + kGap);
  PrintText(s, TextColour::Magenta, Column(h.ConfLastRead[element], kCountColumn) + kGap);
}

void ShowRowEnd(Session& s, const ConferenceExport& e) {
  PrintText(s, TextColour::White, Column(e.ConfPersonal, kCountColumn) + kGap);
  PrintLine(s, TextColour::Blue, Column(e.ConfCaptured, kCountColumn));
}

void ShowTotals(Session& s, const ScanTotals& totals) {
  PrintLine(s, TextColour::White,
            std::string(kCrLf) + std::string(12, ' ') + "Total Messages Captured:" + PrintedNumber(totals.captured));
  PrintLine(s, std::string(18, ' ') + "Personal Messages:" + PrintedNumber(totals.personal));
}

// The tables are separate vectors, so the element has to lie inside each of them before it is used
// as an index.
bool HasTables(const HostState& h, std::size_t element) {
  return element < h.ConferenceTable.size() && element < h.ConfHighMsg.size() &&
         element < h.ConfLowMsg.size() && element < h.ConfLastRead.size();
}

// Whether a selected conference still has messages above its pointer.
bool HasNewMail(HostState& h, int conference) {
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (conference < 0 || conference >= kMaxConferences || !h.ConfSelected[static_cast<std::size_t>(conference)])
    return false;
  if (!HasTables(h, element)) return false;
  if (h.ConfHighMsg[element] < 1) ReadMessageRange(h, static_cast<int>(element));
  return h.ConfLastRead[element] < h.ConfHighMsg[element];
}

// The message limit filled the packet in the conference at position i of
// the ScanList: the caller reads where, and what waits for the next one.
void ShowMailLeft(Session& s, std::size_t at) {
  HostState& h = s.host;
  const int conference = h.ScanList[at];
  const auto element = static_cast<std::size_t>(conference) + 1;
  const std::string name = element < h.ConferenceTable.size() ? TrimField(h.ConferenceTable[element].ConfName) : "";
  int left = 0;
  for (std::size_t i = at; i < h.ScanList.size(); ++i)
    if (HasNewMail(h, h.ScanList[i])) ++left;
  SetColour(s, TextColour::Yellow);
  PrintWrappedLine(s, std::string(kCrLf) + "The limit of " + std::to_string(s.run.MaxMessages) +
                          " messages stopped the scan in conference " + std::to_string(conference) + " (" + name +
                          ").");
  if (left == 0) {
    PrintLine(s, "No conference with new mail is left.");
  } else {
    PrintLine(s, std::to_string(left) + (left == 1 ? " conference with new mail is" : " conferences with new mail are") +
                     " left for your next packet.");
  }
  // The messages of this packet count towards the day's limit as well.
  if (s.caller.MessagesToday >= s.run.MaxMessages) PrintLine(s, "This packet also reaches your limit for today.");
  SetColour(s, TextColour::White);
}

// One conference of the ScanList, after `captured` messages of the packet.
// WriteFailed when the packet could not be written.
ConferenceExport ScanConference(Session& s, OpenPacket& packet, int conference, std::int32_t captured) {
  HostState& h = s.host;
  ConferenceExport e;
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (conference < 0 || conference >= kMaxConferences || !h.ConfSelected[static_cast<std::size_t>(conference)])
    return e;
  if (!HasTables(h, element)) return e;
  if (h.ConfHighMsg[element] < 1) ReadMessageRange(s.host, static_cast<int>(element));

  if (h.ConfLastRead[element] < h.ConfHighMsg[element]) {
    ShowRowStart(s, conference, element);
    e.result = ExportResult::WriteFailed;
    if (OpenConferenceIndex(packet.ConferenceIndex, s.config.WorkDirectory, conference)) {
      const std::int32_t low = h.ConfLowMsg[element];
      const std::int32_t first = std::max<std::int32_t>(h.ConfLastRead[element] - low + 2, 1);
      const std::int32_t last = h.ConfHighMsg[element] - low + 1;
      e = ExportConference(s, packet, conference, first, last, captured);
    }
    if (e.result == ExportResult::WriteFailed) {
      PrintLine(s, "");
      return e;
    }
    // An unreadable base shows 0 and keeps its pointer: it is tried again next time.
    ShowRowEnd(s, e);
  } else {
    CloseConferenceIndex(packet.ConferenceIndex);
  }

  s.caller.MessagesToday = static_cast<std::int16_t>(s.caller.MessagesToday + e.ConfCaptured);
  if (e.ConfCaptured == 0) RemoveEmptyConferenceIndex(packet.ConferenceIndex);
  // Messages after the last one taken were skipped and are looked at again.
  if (e.ConfCaptured >= 1 && e.LastExported >= 1) h.ConfLastRead[element] = e.LastExported;
  return e;
}

}  // namespace

ScanTotals ScanConferences(Session& s) {
  ScanTotals totals;
  const ScanTotals failed{ScanOutcome::WriteFailed};
  OpenPacket packet;
  if (!WriteControlFile(s) || !WriteReaderFiles(s)) return failed;
  ShowTableHead(s);
  if (!CreatePacketFiles(s, packet)) {
    ClosePacketFiles(packet);
    return failed;
  }

  const std::vector<int>& list = s.host.ScanList;
  std::optional<std::size_t> stopped_at;  // where the message limit stopped the scan
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ConferenceExport e = ScanConference(s, packet, list[i], totals.captured);
    if (e.result == ExportResult::WriteFailed) {
      ClosePacketFiles(packet);
      return failed;
    }
    totals.captured += e.ConfCaptured;
    totals.personal += e.ConfPersonal;
    if (e.LimitReached) stopped_at = i;
    if (e.ScanStop) break;
  }

  ShowTotals(s, totals);
  if (stopped_at) ShowMailLeft(s, *stopped_at);
  if (!ClosePacketFiles(packet)) return failed;
  totals.outcome = totals.captured == 0 ? ScanOutcome::Nothing : ScanOutcome::Captured;
  return totals;
}

}  // namespace satchel
