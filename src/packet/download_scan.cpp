// The conference scan of a download: CONTROL.DAT with DOOR.ID and
// TOREADER.EXT, the on-screen table, the export of each selected
// conference and the pointers it moves.
#include <algorithm>
#include <string>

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

void ShowTotals(Session& s) {
  PrintLine(
      s, TextColour::White,
      std::string(kCrLf) + std::string(12, ' ') + "Total Messages Captured:" + PrintedNumber(s.packet.PacketCaptured));
  PrintLine(s, std::string(18, ' ') + "Personal Messages:" + PrintedNumber(s.packet.PacketPersonal));
}

// The tables are separate vectors, so the element has to lie inside each of them before it is used
// as an index.
bool HasTables(const HostState& h, std::size_t element) {
  return element < h.ConferenceTable.size() && element < h.ConfHighMsg.size() &&
         element < h.ConfLowMsg.size() && element < h.ConfLastRead.size();
}

// One conference of the ScanList; its counts go into the packet's.
// WriteFailed when the packet could not be written.
ConferenceExport ScanConference(Session& s, OpenPacket& packet, int conference) {
  HostState& h = s.host;
  PacketState& p = s.packet;
  ConferenceExport e;
  // The host tables keep conference 0 at element 1, while ConfSelected is indexed by the
  // conference number itself.
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (conference < 0 || conference >= kMaxConferences || !h.ConfSelected[static_cast<std::size_t>(conference)])
    return e;
  if (!HasTables(h, element)) return e;
  // A high number below 1 is taken as a range not read yet; one already there is used as it is.
  if (h.ConfHighMsg[element] < 1) ReadMessageRange(s.host, static_cast<int>(element));

  if (h.ConfLastRead[element] < h.ConfHighMsg[element]) {
    ShowRowStart(s, conference, element);
    // Assumed until the export replaces e, so an index that cannot be opened counts as a write
    // failure.
    e.result = ExportResult::WriteFailed;
    if (OpenConferenceIndex(packet.ConferenceIndex, s.config.WorkDirectory, conference)) {
      const std::int32_t low = h.ConfLowMsg[element];
      // Message numbers become positions from 1 in the base. With low 101, last read 150 and high
      // 160, first is 51 (message 151) and last is 60. A last read of 0 would give -99, so it is
      // raised to 1.
      const std::int32_t first = std::max<std::int32_t>(h.ConfLastRead[element] - low + 2, 1);
      const std::int32_t last = h.ConfHighMsg[element] - low + 1;
      e = ExportConference(s, packet, conference, first, last, p.PacketCaptured);
    }
    // Returns before the counts and the pointer are touched; the empty line ends the table row
    // that ShowRowStart left open.
    if (e.result == ExportResult::WriteFailed) {
      PrintLine(s, "");
      return e;
    }
    // An unreadable base shows 0 and keeps its pointer: it is tried again next time.
    ShowRowEnd(s, e);
  } else {
    CloseConferenceIndex(packet.ConferenceIndex);
  }

  p.PacketCaptured += e.ConfCaptured;
  p.PacketPersonal += e.ConfPersonal;
  // Counted already here, ahead of the confirmation; RollBackPointers puts the earlier value back
  // if the packet is not delivered.
  s.caller.MessagesToday = static_cast<std::int16_t>(s.caller.MessagesToday + e.ConfCaptured);
  if (e.ConfCaptured == 0) RemoveEmptyConferenceIndex(packet.ConferenceIndex);
  // Messages after the last one taken were skipped and are looked at again.
  if (e.ConfCaptured >= 1 && e.LastExported >= 1) h.ConfLastRead[element] = e.LastExported;
  return e;
}

}  // namespace

ScanOutcome ScanConferences(Session& s) {
  PacketState& p = s.packet;
  p.PacketCaptured = 0;
  p.PacketPersonal = 0;

  OpenPacket packet;
  if (!WriteControlFile(s) || !WriteReaderFiles(s)) return ScanOutcome::WriteFailed;
  ShowTableHead(s);
  // Creation can fail with some of the files open, so they are closed on this path as well.
  if (!CreatePacketFiles(s, packet)) {
    ClosePacketFiles(packet);
    return ScanOutcome::WriteFailed;
  }

  for (int conference : s.host.ScanList) {
    const ConferenceExport e = ScanConference(s, packet, conference);
    if (e.result == ExportResult::WriteFailed) {
      ClosePacketFiles(packet);
      return ScanOutcome::WriteFailed;
    }
    // Tested after the conference's counts were added: a stopped scan still offers what it
    // captured up to then.
    if (e.ScanStop) break;
  }

  ShowTotals(s);
  // A failure that shows only on closing spoils the packet too, so this comes before the captured
  // count is judged.
  if (!ClosePacketFiles(packet)) return ScanOutcome::WriteFailed;
  return p.PacketCaptured == 0 ? ScanOutcome::Nothing : ScanOutcome::Captured;
}

}  // namespace satchel
