// Each layer includes headers of its own folder and the folders below it,
// never above: the host and format modules take the state they need and
// print nothing, and only the flows see the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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

// The leading comment lines of a file.
std::string FirstComment(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line, comment;
  while (std::getline(in, line) && line.starts_with("//")) comment += line + "\n";
  return comment;
}

// Which module each file of a folder belongs to: a .cpp and the .h of its
// name are one module, and a header whose first comment names other .cpp
// files of its folder ("it stands for a.cpp and b.cpp") takes them in.
std::map<std::filesystem::path, std::string> ModuleOfFiles(const std::string& folder) {
  std::map<std::filesystem::path, std::string> module;
  const std::filesystem::path dir = std::filesystem::path(SATCHEL_SOURCE_DIR) / "src" / folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) module[entry.path()] = entry.path().stem().string();
  for (const auto& [file, name] : module) {
    if (file.extension() != ".h") continue;
    const std::string comment = FirstComment(file);
    for (auto& [other, other_module] : module)
      if (other.extension() == ".cpp" && !std::filesystem::exists(std::filesystem::path(other).replace_extension(".h")) &&
          comment.find(other.filename().string()) != std::string::npos)
        other_module = name;
  }
  return module;
}

// Every .cpp has a header of its name or is named by one; the door's main
// and the placeholder of an empty folder stand alone.
TEST(Layering, EverySourceFileHasAHeaderThatStandsForIt) {
  for (const std::string& folder : kLayers) {
    for (const auto& [file, module] : ModuleOfFiles(folder)) {
      if (file.extension() != ".cpp" || module != file.stem().string() || file.filename() == "main.cpp" ||
          file.filename() == "empty.cpp")
        continue;
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file).replace_extension(".h")))
            << file.string() << " has no header of its name, and no header says it stands for it";
    }
  }
}

// A module depends on another when one of its files includes the other's
// header.
using ModuleGraph = std::map<std::string, std::set<std::string>>;

ModuleGraph ModulesOf(const std::string& folder) {
  ModuleGraph graph;
  const std::map<std::filesystem::path, std::string> module = ModuleOfFiles(folder);
  for (const auto& [file, name] : module) {
    graph[name];
    for (const std::string& target : IncludesFrom(file, {folder})) {
      const auto used = module.find(std::filesystem::path(SATCHEL_SOURCE_DIR) / "src" / target);
      if (used != module.end() && used->second != name) graph[name].insert(used->second);
    }
  }
  return graph;
}

// One cycle through the graph as "a -> b -> a", empty when there is none.
std::string FindCycle(const ModuleGraph& graph) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string found;
  auto visit = [&](auto&& self, const std::string& module) -> void {
    state[module] = 1;
    path.push_back(module);
    const auto it = graph.find(module);
    if (it != graph.end())
      for (const std::string& next : it->second) {
        if (!found.empty()) break;
        if (state[next] == 1) {
          for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p) found += *p + " -> ";
          found += next;
        } else if (state[next] == 0) {
          self(self, next);
        }
      }
    path.pop_back();
    state[module] = 2;
  };
  for (const auto& [module, uses] : graph)
    if (found.empty() && state[module] == 0) visit(visit, module);
  return found;
}

TEST(Layering, NoModuleOfAFolderDependsOnItselfThroughOthers) {
  for (const std::string& folder : kLayers) EXPECT_EQ(FindCycle(ModulesOf(folder)), "") << "in src/" << folder;
}

TEST(Layering, TheCycleCheckFindsAPlantedCycle) {
  const ModuleGraph planted = {{"read_line", {"prompts"}}, {"prompts", {"display_file"}},
                               {"display_file", {"read_line"}}, {"output", {}}};
  EXPECT_EQ(FindCycle(planted), "display_file -> read_line -> prompts -> display_file");
  EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {}}}), "");
}

}  // namespace
}  // namespace satchel
