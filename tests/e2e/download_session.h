// End-to-end helpers for the D command: the caller's pointers in USERS.SYS,
// a changed line of the door's configuration, the caller's ZMODEM receiver
// and what the received packet holds.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "e2e/door_session.h"
#include "support/scratch_dir.h"
#include "mkbbs/sim_door_files.h"

namespace satchel::e2e {

// The sample's conferences: 0 Main Board, 1 Registered, 2 Sysop Talk (not
// usable by the caller), 3 Programming.
inline constexpr char kCommandPrompt[] = "Command? ";
inline constexpr char kConfirmPrompt[] = "Do you want to download this packet? ";
inline constexpr char kTransferPrompt[] = "(ENTER)=being transfer? ";
inline constexpr char kResendPrompt[] = "Re-send file (N, y)? ";

inline std::vector<std::int32_t> StoredPointers(const SampleNode& node) {
  return hostsim::ReadDoorUserConferences(ReadFile(node.DoorUser())).pointers;
}

inline void StorePointers(const SampleNode& node, const std::vector<std::int32_t>& pointers) {
  std::string image = ReadFile(node.DoorUser());
  const hostsim::DoorUserLayout layout = hostsim::DoorUserLayoutOf(image);
  for (std::size_t i = 0; i < pointers.size(); ++i) PutI32(image, layout.pointers + 4 * i, pointers[i]);
  std::ofstream(node.DoorUser(), std::ios::binary | std::ios::trunc) << image;
}

// Replaces the configuration line that reads `from` (CR LF lines).
inline bool ChangeConfigLine(const SampleNode& node, const std::string& from, const std::string& to) {
  std::string text = ReadFile(node.ConfigFile());
  const std::string line = "\r\n" + from + "\r\n";
  const std::size_t at = text.find(line);
  if (at == std::string::npos) return false;
  text.replace(at, line.size(), "\r\n" + to + "\r\n");
  std::ofstream(node.ConfigFile(), std::ios::binary | std::ios::trunc) << text;
  return true;
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The file of `dir` whose name is `name` in any case; empty when none.
inline std::string FindInDir(const std::string& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (Lower(e.path().filename().string()) == Lower(name)) return e.path().string();
  return {};
}

// A directory of the test's own, removed with it.
struct CallerDir : testing::ScratchDir {
  CallerDir() : ScratchDir("satchel-caller") {}
};

// The caller's side of the download: rz into dir; its exit status. On a
// pty the sender's last two bytes ("OO") can be lost to the sender's own
// flush as it ends, and rz then waits for them and takes whatever the door
// sends next; once rz has reached that final handshake the file is
// complete, so it is stopped there (without a signal it could answer).
inline int ReceiveByZmodem(PtyCaller& caller, const std::string& dir) {
  const std::string script =
      // A background job would read /dev/null: the line is kept on fd 3.
      "exec 3<&0\n"
      "rz -y -vvv <&3 2>.rz.log & pid=$!\n"
      "while kill -0 $pid 2>/dev/null; do\n"
      "  if grep -q ackbibi .rz.log; then sleep 0.3; kill -9 $pid 2>/dev/null && exit 0; fi\n"
      "  sleep 0.05\n"
      "done\n"
      "wait $pid\n";
  const int status = caller.RunOnCallerSide({"sh", "-c", script}, dir);
  std::filesystem::remove(dir + "/.rz.log");
  return status;
}

// Unpacks the received packet into dir/packet and lists its file names,
// lower case, sorted.
inline std::vector<std::string> UnpackPacket(const std::string& packet, const std::string& dir) {
  const std::string into = dir + "/packet";
  std::filesystem::create_directories(into);
  if (std::system(("unzip -o -j -qq '" + packet + "' -d '" + into + "'").c_str()) != 0) return {};
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(into)) names.push_back(Lower(e.path().filename().string()));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace satchel::e2e
