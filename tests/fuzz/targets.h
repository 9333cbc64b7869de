// Fuzz targets as plain functions: libFuzzer entry files call them, and the
// replay test runs every kept input through them without libFuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::fuzz {

// A target found something wrong that no sanitizer sees (a broken
// invariant, a logoff where none may come). libFuzzer reports the
// uncaught exception as a crash; the replay test names the input.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Inputs that hold several files separate them with this line.
inline constexpr std::string_view kPartMark = "\n@@SATCHEL-FUZZ-PART@@\n";
// The parts of an input; the last part takes everything after the last mark,
// and parts that the input does not hold are empty.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t count);
std::string JoinParts(const std::vector<std::string>& parts);

// One directory per process under the system's temporary directory, made
// on first use and removed at exit. Targets write only inside it.
const std::string& ScratchDirectory();

using Target = void (*)(std::string_view input);
struct NamedTarget {
  const char* name;  // also the folder of its corpus and regressions
  Target run;
};
std::span<const NamedTarget> AllTargets();

// The reply file of a REP packet, then a TODOOR.EXT beside it, imported
// into scratch copies of the sample node's message bases.
void FuzzReplyImport(std::string_view input);
// The door configuration file.
void FuzzDoorConfig(std::string_view input);
// PCBOARD.SYS, then USERS.SYS: read, written back, and read again.
void FuzzDoorFiles(std::string_view input);
// Options, the conference data file, the directory list and the bulletin
// list; then the scan list.
void FuzzConferenceData(std::string_view input);
// Options, a message file and its index, exported into a packet.
void FuzzMessageExport(std::string_view input);
// Options, a display file and what the caller types meanwhile.
void FuzzDisplayFile(std::string_view input);
// Options, then the caller's bytes into ReadLine.
void FuzzReadLine(std::string_view input);

}  // namespace satchel::fuzz
