// The abort key on either keyboard and the caller's unread input.
#include "terminal/caller_keys.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;

TEST(CheckAbortKey, CtrlKOrSpaceOnEitherKeyboard) {
  struct Case {
    int local_key;
    std::string line;
    bool abort;
  };
  const Case cases[] = {
      {11, "", true},  {' ', "", true},  {'a', "", false},
      {platform::kNoKey, "\x0B", true}, {platform::kNoKey, " ", true},
      {platform::kNoKey, "q", false},   {platform::kNoKey, "", false},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    if (c.local_key != platform::kNoKey) f.console.PushKey(c.local_key);
    f.link.Type(c.line);
    EXPECT_EQ(CheckAbortKey(f.s), c.abort) << c.local_key << " '" << c.line << "'";
    EXPECT_TRUE(f.link.input.empty()) << "the key is swallowed";
    EXPECT_EQ(f.console.PollKey(), platform::kNoKey);
  }
}

TEST(DrainCallerInput, ReadsEverythingWaiting) {
  DoorFixture f;
  f.link.Type("abc\r\n");
  DrainCallerInput(f.s);
  EXPECT_TRUE(f.link.input.empty());
  EXPECT_EQ(f.s.term.WorkText, "abc\r\n");
}

}  // namespace
}  // namespace satchel
