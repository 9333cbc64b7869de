// The export of one conference's new messages into the packet: which
// messages the caller's settings take, and the counts the scan goes on with.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/message_base.h"
#include "packet/packet_files.h"
#include "session/session.h"

namespace satchel {

// Statuses that keep a message from anybody it is not addressed to (or,
// with ReceiveFromYou, from): private, comments to the sysop, both unread
// and read, and passwords.
bool IsPrivateStatus(char status);

struct Selection {
  bool exported = false;
  bool personal = false;       // goes into PERSONAL.NDX
  bool to_caller = false;      // counts in ConfPersonal
  std::string_view to;         // the To field as it goes into the packet
};
// The caller's settings applied to one message. The To of the selection
// views the message's To or the caller's UserName.
Selection SelectMessage(const CallerState& caller, const MessageHeaderView& message);

enum class ExportResult {
  Done,             // scanned; the counts tell what was taken
  BaseUnavailable,  // message file or its index could not be opened: keep the pointer
  WriteFailed,      // the packet could not be written
};

// What the export of one conference did.
struct ConferenceExport {
  ExportResult result = ExportResult::Done;
  std::int32_t ConfCaptured = 0;  // messages written
  std::int32_t ConfPersonal = 0;  // of these, addressed to the caller
  std::int32_t LastExported = 0;  // number of the last message written; 0 for none
  bool ScanStop = false;          // the message limit or the abort key ends the scan here
  bool LimitReached = false;      // it was the message limit
};

// Writes the messages at host index positions first..last (1-based) of a
// conference's base that the caller's settings select; captured_before
// messages of earlier conferences count towards the message limit.
ConferenceExport ExportConference(Session& s, OpenPacket& packet, int conference, std::int32_t first,
                                  std::int32_t last, std::int32_t captured_before);

}  // namespace satchel
