// PCBOARD.DAT.
#include "host/host_config.h"

#include <limits>
#include <string>
#include <vector>

#include "common/startup_error.h"
#include "common/text.h"
#include "platform/files.h"

namespace satchel {

namespace hd = hostdat;

// Reads blanks, one optional sign and then digits, stopping at the first other character: " -12x"
// gives -12, and a line without digits gives 0. Values beyond 16 bits are held at the nearest
// limit.
std::int16_t LeadingNumber(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  long long v = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    v = v * 10 + (line[i] - '0');
    // Stopping here keeps a long run of digits from overflowing v; the result is the same, as the
    // limits below apply anyway.
    if (v > 100000) break;  // far beyond 16 bits already
  }
  // The sign goes on before the limits, so -32768 comes through exact.
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int16_t>::max()) v = std::numeric_limits<std::int16_t>::max();
  if (v < std::numeric_limits<std::int16_t>::min()) v = std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(v);
}

namespace {

// Lines without their CR LF (or LF); a last line without a line end counts.
std::vector<std::string> SplitLines(std::string_view text, std::size_t max_lines) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A line end at the very end of the text adds no empty line, because start then equals the size.
  while (start < text.size() && lines.size() < max_lines) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string line(text.substr(start, stop - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<HostConfig> ParseHostConfig(std::string_view text) {
  auto lines = SplitLines(text, hd::kLinesNeeded);
  // line() indexes without a check, so a short file has to be turned away before the first lookup.
  if (lines.size() < static_cast<std::size_t>(hd::kLinesNeeded)) return std::nullopt;
  auto line = [&](int n) -> const std::string& { return lines[static_cast<std::size_t>(n - 1)]; };
  HostConfig c;
  c.UserIndexDir = line(hd::kUserIndexDir);
  c.UsersFilePath = line(hd::kUsersFile);
  c.CallerLogPath = line(hd::kCallerLog);
  c.ConferenceDataPath = line(hd::kConferenceData);
  c.NetworkFlag = LeadingNumber(line(hd::kNetworkFlag));
  c.NodeNumber = LeadingNumber(line(hd::kNodeNumber));
  c.UsersInfoPath = line(hd::kUsersInfo);
  return c;
}

std::string HostConfigPath(std::string_view node_directory) { return InDirectory(node_directory, "pcboard.dat"); }

// Throws StartupError both when the file cannot be read and when it has too few lines. The two
// path changes below are made here, so ParseHostConfig alone returns the paths as the file has
// them.
HostConfig ReadHostConfig(std::string_view node_directory) {
  const std::string path = HostConfigPath(node_directory);
  auto text = platform::ReadWholeFile(path);
  if (!text) throw StartupError{path + ": the host configuration file cannot be read" + platform::FailureNote(path)};
  auto config = ParseHostConfig(*text);
  if (!config)
    throw StartupError{path + ": the host configuration file has fewer than " +
                       std::to_string(hd::kLinesNeeded) + " lines"};
  if (config->NetworkFlag != 0) {
    // Held as an int, so that even -32768 can be negated. A log path ending in CALLER becomes
    // CALLER3 for node 3 or -3.
    int node = config->NodeNumber < 0 ? -config->NodeNumber : config->NodeNumber;
    config->CallerLogPath += std::to_string(node);
  }
  config->ConferenceDataPath += ".@@@";
  return *config;
}

}  // namespace satchel
