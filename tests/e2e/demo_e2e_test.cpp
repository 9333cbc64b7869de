// make demo without a terminal: the script runs the door in a tmux window,
// plays the caller's D and G, and leaves a packet in the node's download
// folder; a missing build is refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/door_session.h"
#include "support/scratch_dir.h"

namespace satchel::e2e {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string output;
};

// Runs the demo with no terminal on either end, as a script or CI would.
Ran RunDemo(const std::string& bin, const std::string& folder, const std::string& more = "") {
  Ran ran;
  ran.output = RunCommand("sh '" SATCHEL_SOURCE_DIR "/tools/demo.sh' '" + bin + "' '" + folder + "' " + more +
                              " </dev/null 2>&1",
                          &ran.status);
  return ran;
}

TEST(DemoE2e, WithoutATerminalTheDemoPlaysDAndGAndLeavesThePacket) {
  testing::ScratchDir dir("satchel-demo");
  std::string folder = dir / "node";
  Ran ran = RunDemo(fs::path(SATCHEL_BINARY).parent_path().string(), folder);
  ASSERT_EQ(ran.status, 0) << ran.output;

  EXPECT_NE(ran.output.find("Total Messages Captured: 77"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("The door ended with exit status 0."), std::string::npos) << ran.output;
  std::string packet = folder + "/download/SATDEMO.QWK";
  ASSERT_TRUE(fs::exists(packet)) << ran.output;
  // The listing is unzip's, so the packet opened as a ZIP.
  for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "PERSONAL.NDX"}) {
    EXPECT_NE(ran.output.find(name), std::string::npos) << name << "\n" << ran.output;
  }
  // The goodbye was the caller's G, not a time-out or a lost console.
  EXPECT_NE(ReadFile(folder + "/screen.txt").find("Command? G"), std::string::npos);

  // The caller's next call on the same node: welcomed by name again.
  const std::string users = ReadFile(folder + "/BBS/NODE1/USERS.SYS");
  ran = RunDemo(fs::path(SATCHEL_BINARY).parent_path().string(), folder, "next");
  ASSERT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("Welcome, JOHN!"), std::string::npos) << ran.output;
  EXPECT_NE(ran.output.find("The door ended with exit status 0."), std::string::npos) << ran.output;
  EXPECT_TRUE(fs::exists(packet)) << "the node was kept";
  EXPECT_NE(ReadFile(folder + "/BBS/NODE1/USERS.SYS"), users) << "the second call was counted";
}

TEST(DemoE2e, AMissingBuildIsNamedAndNoNodeIsWritten) {
  testing::ScratchDir dir("satchel-demo");
  std::string folder = dir / "node";
  Ran ran = RunDemo(dir / "no-build", folder);
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.output.find("no-build/satchel is missing; run make build first"), std::string::npos)
      << ran.output;
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace satchel::e2e
