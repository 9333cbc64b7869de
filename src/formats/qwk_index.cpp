// QWK index records and the per-conference index files.
#include "formats/qwk_index.h"

#include "formats/packet_names.h"
#include "host/mbf.h"
#include "platform/files.h"

namespace satchel {

std::string IndexRecord(std::int32_t block, int conference) {
  std::string record = LongToMbf(block);
  // The record has one byte for the conference; 256 and up keep their low bits.
  record += static_cast<char>(conference & 0xFF);
  return record;
}

std::string ConferenceIndexName(int conference) {
  std::string name = "00" + std::to_string(conference) + ".NDX";
  // The shortest text built, for one digit, has 8 characters, so the subtraction cannot wrap for a
  // number from 0 up. The name always has 7 characters: 5 gives "005.NDX".
  return name.substr(name.size() - 7);
}

void AppendIndexRecord(BufferedWriter& index, std::int32_t block, int conference) {
  index.Write(IndexRecord(block, conference));
}

bool OpenConferenceIndex(ConferenceIndexFile& index, std::string_view work_directory, int conference) {
  // Closing first also clears the path, so when the create below fails, a later
  // RemoveEmptyConferenceIndex finds no path and leaves the previous conference's file on disk.
  CloseConferenceIndex(index);
  std::string path = InDirectory(work_directory, ConferenceIndexName(conference));
  if (!index.Out.Create(path)) return false;
  index.Path = std::move(path);
  return true;
}

void CloseConferenceIndex(ConferenceIndexFile& index) {
  index.Out.Close();
  index.Path.clear();
}

// Record counts are not looked at here; the caller must know that nothing was exported. After
// CloseConferenceIndex the path is empty and this does nothing.
void RemoveEmptyConferenceIndex(ConferenceIndexFile& index) {
  if (index.Path.empty()) return;
  index.Out.Close();
  platform::DeleteFile(index.Path);
  index.Path.clear();
}

bool OpenPersonalIndex(BufferedWriter& index, std::string_view work_directory) {
  return index.Create(InDirectory(work_directory, kPersonalIndexName));
}

}  // namespace satchel
