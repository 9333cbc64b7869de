// The files of one packet build that stay open during the scan:
// MESSAGES.DAT, PERSONAL.NDX and the index of the conference being scanned.
#pragma once

#include <string>
#include <string_view>

#include "packet/buffered_writer.h"
#include "session/session.h"

namespace satchel {

inline constexpr char kMessagesFileName[] = "MESSAGES.DAT";
inline constexpr char kControlFileName[] = "CONTROL.DAT";
inline constexpr char kPersonalIndexName[] = "PERSONAL.NDX";
inline constexpr char kNewFilesName[] = "NEWFILES.DAT";

struct OpenPacket {
  BufferedWriter Messages;         // MESSAGES.DAT
  BufferedWriter PersonalIndex;    // PERSONAL.NDX
  BufferedWriter ConferenceIndex;  // NNN.NDX of the conference being scanned
  std::string ConferenceIndexPath;  // its path; empty when none is remembered
};

// WorkDirectory + "\" + name, as a DOS path the file layer maps.
std::string InWorkDirectory(const Session& s, std::string_view name);

// Creates PERSONAL.NDX and MESSAGES.DAT and writes the producer block, so
// RunningBlock is 2 afterwards. False when a file cannot be created.
bool CreatePacketFiles(Session& s, OpenPacket& packet);
// Closes every file of the packet (the conference index included, kept as
// it is). False when any write failed.
bool ClosePacketFiles(OpenPacket& packet);

}  // namespace satchel
