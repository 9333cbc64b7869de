// A caller whose time is already used up: told so at the first prompt, and
// the door ends through the logoff.
#include <gtest/gtest.h>

#include "e2e/door_session.h"

namespace satchel::e2e {
namespace {

TEST(TimeLimitE2e, ACallerWithNoTimeLeftIsToldAtTheFirstPromptAndTheDoorEnds) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  std::string sys = ReadFile(node.DoorInfo());
  ASSERT_GE(sys.size(), 130u);
  // Minutes allowed (bytes 110-111) all used before the door (bytes 55-56).
  sys[54] = sys[109];
  sys[55] = sys[110];
  std::ofstream(node.DoorInfo(), std::ios::binary | std::ios::trunc) << sys;

  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect("Command? ")) << caller.output();
  ASSERT_TRUE(caller.Expect("Sorry, your daily time limit has been exceeded!")) << caller.output();
  EXPECT_EQ(caller.WaitExit(std::chrono::seconds(20)), 0);

  const std::string log = ReadFile(node.CallerLog());
  EXPECT_NE(log.find(" Off Abnormally"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(node.DoorInfo()).size(), 141u);
}

}  // namespace
}  // namespace satchel::e2e
