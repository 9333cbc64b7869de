// The files of one packet build: CONTROL.DAT, DOOR.ID and TOREADER.EXT,
// and those that stay open during the scan (MESSAGES.DAT, PERSONAL.NDX and
// the index of the conference being scanned).
#pragma once

#include <string>
#include <string_view>

#include "formats/buffered_writer.h"
#include "formats/packet_names.h"
#include "formats/qwk_index.h"
#include "formats/qwk_messages.h"
#include "session/session.h"

namespace satchel {

struct OpenPacket {
  MessagesFile Messages;                // MESSAGES.DAT
  BufferedWriter PersonalIndex;         // PERSONAL.NDX
  ConferenceIndexFile ConferenceIndex;  // NNN.NDX of the conference being scanned
};

// WorkDirectory + "\" + name, as a DOS path the file layer maps.
std::string InWorkDirectory(const Session& s, std::string_view name);

// Writes WorkDirectory\CONTROL.DAT from the configuration, the caller's name,
// the ScanList and the conference names. False when it cannot be written.
bool WriteControlFile(Session& s);

// The host as DOOR.ID names it.
inline constexpr char kHostSystemName[] = "PCBoard-compatible";

// Writes DOOR.ID and TOREADER.EXT, which let the caller's offline reader
// join and leave conferences; TOREADER.EXT for the conferences of
// CONTROL.DAT. False when either cannot be written.
bool WriteReaderFiles(const Session& s);

// Creates PERSONAL.NDX and MESSAGES.DAT with its producer block, so the
// running block is 2 afterwards. False when a file cannot be created.
bool CreatePacketFiles(Session& s, OpenPacket& packet);
// Closes every file of the packet (the conference index included, kept as
// it is). False when any write failed.
bool ClosePacketFiles(OpenPacket& packet);

}  // namespace satchel
