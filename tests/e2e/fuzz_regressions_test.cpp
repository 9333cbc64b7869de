// Every kept fuzz input (the seed corpora and the crashers found so far)
// run through its target, so the ordinary test run keeps them fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace satchel::fuzz {

// Names the target in test listings instead of dumping its bytes.
void PrintTo(const NamedTarget& target, std::ostream* os) { *os << target.name; }

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(SATCHEL_SOURCE_DIR) / "tests/fuzz" / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename() != "README") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FuzzReplay : public ::testing::TestWithParam<NamedTarget> {};

TEST_P(FuzzReplay, EveryKeptInputRunsClean) {
  const NamedTarget target = GetParam();
  const std::vector<fs::path> inputs = InputsOf(target.name);
  // A target without seeds would replay nothing and prove nothing.
  ASSERT_FALSE(inputs.empty()) << "no corpus for " << target.name;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = Contents(input);
    try {
      target.run(bytes);
    } catch (const Failure& f) {
      ADD_FAILURE() << f.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(AllTargets().begin(), AllTargets().end()),
                         [](const ::testing::TestParamInfo<NamedTarget>& info) {
                           return std::string(info.param.name);
                         });

TEST(FuzzParts, SplitKeepsEmptyAndMissingPartsEmpty) {
  const std::string mark(kPartMark);
  struct Case {
    std::string input;
    std::size_t count;
    std::vector<std::string> parts;
  } cases[] = {
      {"", 2, {"", ""}},
      {"abc", 3, {"abc", "", ""}},
      {"a" + mark + "b", 2, {"a", "b"}},
      {mark + "b" + mark, 3, {"", "b", ""}},
      {"a" + mark + "b" + mark + "c", 2, {"a", "b" + mark + "c"}},  // the last part keeps the rest
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> got = SplitParts(c.input, c.count);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.parts) << c.input;
  }
  EXPECT_EQ(JoinParts({"x", "", "z"}), "x" + mark + mark + "z");
}

}  // namespace
}  // namespace satchel::fuzz
