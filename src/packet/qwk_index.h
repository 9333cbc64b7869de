// The QWK index files: one NNN.NDX per conference with exported messages
// and PERSONAL.NDX, both of 5-byte records (MBF header block, conference).
#pragma once

#include <cstdint>
#include <string>

#include "packet/buffered_writer.h"
#include "packet/packet_files.h"
#include "session/session.h"

namespace satchel {

namespace qwkndx {
inline constexpr std::size_t kRecord = 5;
inline constexpr std::size_t kBlockNumber = 0;  // MBF single
inline constexpr std::size_t kConference = 4;   // one byte
}  // namespace qwkndx

// One record. The conference byte holds only the low 8 bits of the number.
std::string IndexRecord(std::int32_t block, int conference);
// "000.NDX" for 0, "042.NDX" for 42: "00" + number + ".NDX", rightmost 7.
std::string ConferenceIndexName(int conference);

void AppendIndexRecord(BufferedWriter& index, std::int32_t block, int conference);

// Closes any conference index still open, creates the one of this
// conference and remembers its path. False when it cannot be created.
bool OpenConferenceIndex(Session& s, OpenPacket& packet, int conference);
// Closes the remembered conference index and forgets it (kept on disk).
void CloseConferenceIndex(OpenPacket& packet);
// After a conference that exported nothing: closes, deletes and forgets
// the remembered conference index, so a packet never holds an empty one.
void RemoveEmptyConferenceIndex(OpenPacket& packet);

}  // namespace satchel
