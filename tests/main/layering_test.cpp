// Each layer includes headers of its own folder and the folders below it,
// never above: the host and format modules take the state they need and
// print nothing, and only the flows see the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace satchel {
namespace {

// Lowest first.
const std::vector<std::string> kLayers = {"common",   "platform", "host",   "formats", "serial",
                                          "terminal", "session",  "packet", "reply",   "main"};

// The quoted includes of a source file that name a folder in above.
std::vector<std::string> IncludesFrom(const std::filesystem::path& file, const std::vector<std::string>& above) {
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("#include \"")) continue;
    const std::string target = line.substr(10, line.find('"', 10) - 10);
    for (const std::string& folder : above)
      if (target.starts_with(folder + "/")) found.push_back(target);
  }
  return found;
}

TEST(Layering, EveryFolderIncludesOnlyItselfAndTheLayersBelow) {
  int files = 0;
  for (std::size_t layer = 0; layer < kLayers.size(); ++layer) {
    const std::vector<std::string> above(kLayers.begin() + static_cast<long>(layer) + 1, kLayers.end());
    const std::filesystem::path dir = std::filesystem::path(SATCHEL_SOURCE_DIR) / "src" / kLayers[layer];
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      for (const std::string& target : IncludesFrom(entry.path(), above))
        ADD_FAILURE() << entry.path().string() << " includes " << target;
    }
  }
  EXPECT_GT(files, 100);  // the folders were found
}

TEST(Layering, EveryFolderIsALayer) {
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SATCHEL_SOURCE_DIR) / "src"))
    EXPECT_NE(std::find(kLayers.begin(), kLayers.end(), entry.path().filename().string()), kLayers.end())
        << entry.path().filename().string() << " has no place among the layers";
}

// A format module knows bytes and paths: it never reaches up to the
// session, not even through a forward declaration.
TEST(Layering, FormatsNeverNameTheSession) {
  int files = 0;
  const std::filesystem::path dir = std::filesystem::path(SATCHEL_SOURCE_DIR) / "src" / "formats";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (line.find("Session") != std::string::npos) ADD_FAILURE() << entry.path().string() << ": " << line;
  }
  EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace satchel
