// The door's waits on a real line: it waits for the caller in its own
// thread alone, and hears the caller all the same.
#include <gtest/gtest.h>

#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

using WaitsE2e = NodeTest;

TEST_F(WaitsE2e, TheDoorWaitsAtThePromptWithoutAThreadOfItsOwn) {
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kPromptText)) << caller.output();
  EXPECT_EQ(MostThreadsOver(caller.pid(), 500ms), 1u);
  // Typed, echoed and rubbed out: the caller is heard all the same.
  ASSERT_TRUE(caller.Send("X"));
  ASSERT_TRUE(caller.Expect("X")) << caller.output();
  EXPECT_EQ(MostThreadsOver(caller.pid(), 300ms), 1u);
  ASSERT_TRUE(caller.Send("\b\r") && caller.Expect(kPromptText)) << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);
  EXPECT_NE(ReadFile(node.CallerLog()).find("JOHN SAMPLE Off Normally"), std::string::npos);
}

}  // namespace
}  // namespace satchel::e2e
