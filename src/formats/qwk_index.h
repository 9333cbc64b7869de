// The QWK index files: one NNN.NDX per conference with exported messages
// and PERSONAL.NDX, both of 5-byte records (MBF header block, conference).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/buffered_writer.h"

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

// The index of the conference being exported, and its path; the path is
// empty when none is remembered.
struct ConferenceIndexFile {
  BufferedWriter Out;
  std::string Path;
};

// Closes any conference index still open, creates the one of this
// conference in the work directory and remembers its path. False when it
// cannot be created.
bool OpenConferenceIndex(ConferenceIndexFile& index, std::string_view work_directory, int conference);
// Closes the remembered conference index and forgets it (kept on disk).
void CloseConferenceIndex(ConferenceIndexFile& index);
// After a conference that exported nothing: closes, deletes and forgets
// the remembered conference index, so a packet never holds an empty one.
void RemoveEmptyConferenceIndex(ConferenceIndexFile& index);

// Creates PERSONAL.NDX in the work directory; it stays in the packet even
// when no record goes into it. False when it cannot be created.
bool OpenPersonalIndex(BufferedWriter& index, std::string_view work_directory);

}  // namespace satchel
