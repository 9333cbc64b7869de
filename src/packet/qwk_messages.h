// MESSAGES.DAT: the producer block, the 128-byte message header, the text
// with its tagline, and the export of one conference's new messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/qwk_header.h"
#include "host/message_base.h"
#include "packet/packet_files.h"
#include "session/session.h"

namespace satchel {

namespace qwkmsg {
inline constexpr char kLineEnd = '\xE3';
// The block count of a host header is one byte: at most 254 text blocks.
inline constexpr std::size_t kMaxTextBlocks = 254;
}  // namespace qwkmsg

// Block 1 of MESSAGES.DAT, 128 bytes.
std::string ProducerBlock();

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

// The message text as it goes into the packet: trailing spaces and NULs
// removed, the tear line unless one is already in the last 256 characters,
// the program tag and the tagline, padded to whole blocks.
std::string PacketText(std::string_view host_text, std::string_view tagline_text);

// The QWK header block of a message whose padded text has text_blocks blocks.
std::string QwkHeader(const MessageHeaderView& message, std::string_view to, std::size_t text_blocks,
                      int conference);

enum class ExportResult {
  Done,             // scanned; ConfCaptured and LastExported tell what was taken
  BaseUnavailable,  // message file or its index could not be opened: keep the pointer
  WriteFailed,      // the packet could not be written
};

// Writes the messages at host index positions first..last (1-based) of a
// conference's base that the caller's settings select. Sets ConfCaptured,
// ConfPersonal, LastExported, RunningBlock and ScanStop.
ExportResult ExportConference(Session& s, OpenPacket& packet, int conference, std::int32_t first,
                              std::int32_t last);

}  // namespace satchel
