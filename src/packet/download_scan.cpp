// The conference scan of a download: CONTROL.DAT with DOOR.ID and
// TOREADER.EXT, the on-screen table, the export of each selected
// conference and the pointers it moves.
#include <algorithm>
#include <string>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "packet/control_file.h"
#include "packet/download_steps.h"
#include "packet/packet_files.h"
#include "packet/qwk_index.h"
#include "packet/qwk_messages.h"
#include "packet/reader_files.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kScanningText[] = "Scanning Conferences, SPACE Aborts ...";
constexpr char kHeadTop[] = "                                   High    Last    Your    Total";
constexpr char kHeadBottom[] = " Num     Conference                Msg     Read    Msgs    Msgs";
constexpr char kHeadRule[] = "-----  -------------------------  ------  ------  ------  ------";
constexpr char kGap[] = "  ";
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

void ShowRowEnd(Session& s) {
  PrintText(s, TextColour::White, Column(s.packet.ConfPersonal, kCountColumn) + kGap);
  PrintLine(s, TextColour::Blue, Column(s.packet.ConfCaptured, kCountColumn));
}

void ShowTotals(Session& s) {
  PrintLine(
      s, TextColour::White,
      std::string(kCrLf) + std::string(12, ' ') + "Total Messages Captured:" + PrintedNumber(s.packet.PacketCaptured));
  PrintLine(s, std::string(18, ' ') + "Personal Messages:" + PrintedNumber(s.packet.PacketPersonal));
}

bool HasTables(const HostState& h, std::size_t element) {
  return element < h.ConferenceTable.size() && element < h.ConfHighMsg.size() &&
         element < h.ConfLowMsg.size() && element < h.ConfLastRead.size();
}

// One conference of the ScanList. False when the packet could not be written.
bool ScanConference(Session& s, OpenPacket& packet, int conference) {
  HostState& h = s.host;
  PacketState& p = s.packet;
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (conference < 0 || conference >= kMaxConferences || !h.ConfSelected[static_cast<std::size_t>(conference)])
    return true;
  if (!HasTables(h, element)) return true;
  if (h.ConfHighMsg[element] < 1) ReadMessageRange(s.host, static_cast<int>(element));

  p.ConfCaptured = 0;
  p.ConfPersonal = 0;
  p.LastExported = 0;
  if (h.ConfLastRead[element] < h.ConfHighMsg[element]) {
    ShowRowStart(s, conference, element);
    ExportResult result = ExportResult::WriteFailed;
    if (OpenConferenceIndex(s, packet, conference)) {
      const std::int32_t low = h.ConfLowMsg[element];
      const std::int32_t first = std::max<std::int32_t>(h.ConfLastRead[element] - low + 2, 1);
      const std::int32_t last = h.ConfHighMsg[element] - low + 1;
      result = ExportConference(s, packet, conference, first, last);
    }
    if (result == ExportResult::WriteFailed) {
      PrintLine(s, "");
      return false;
    }
    // An unreadable base shows 0 and keeps its pointer: it is tried again next time.
    ShowRowEnd(s);
  } else {
    CloseConferenceIndex(packet);
  }

  p.PacketCaptured += p.ConfCaptured;
  p.PacketPersonal += p.ConfPersonal;
  s.caller.MessagesToday = static_cast<std::int16_t>(s.caller.MessagesToday + p.ConfCaptured);
  if (p.ConfCaptured == 0 && !packet.ConferenceIndexPath.empty()) RemoveEmptyConferenceIndex(packet);
  // Messages after the last one taken were skipped and are looked at again.
  if (p.ConfCaptured >= 1 && p.LastExported >= 1) h.ConfLastRead[element] = p.LastExported;
  return true;
}

}  // namespace

ScanOutcome ScanConferences(Session& s) {
  PacketState& p = s.packet;
  p.PacketCaptured = 0;
  p.PacketPersonal = 0;
  p.ConfCaptured = 0;
  p.ConfPersonal = 0;
  p.LastExported = 0;
  p.ScanStop = false;

  OpenPacket packet;
  if (!WriteControlFile(s) || !WriteReaderFiles(s)) return ScanOutcome::WriteFailed;
  ShowTableHead(s);
  if (!CreatePacketFiles(s, packet)) {
    ClosePacketFiles(packet);
    return ScanOutcome::WriteFailed;
  }

  for (int conference : s.host.ScanList) {
    if (!ScanConference(s, packet, conference)) {
      ClosePacketFiles(packet);
      return ScanOutcome::WriteFailed;
    }
    if (p.ScanStop) {
      p.ScanStop = false;
      break;
    }
  }

  ShowTotals(s);
  if (!ClosePacketFiles(packet)) return ScanOutcome::WriteFailed;
  return p.PacketCaptured == 0 ? ScanOutcome::Nothing : ScanOutcome::Captured;
}

}  // namespace satchel
