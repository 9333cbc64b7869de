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

// After a look, the keyboards are left alone for 100 ms of the clock: a key
// typed meanwhile waits for the next look, and is then found.
TEST(CheckAbortKey, LooksAtMostOnceIn100Ms) {
  struct Case {
    long long after_ms;  // from the first look to the second
    bool looked;         // whether the second call reads the keyboards
  };
  const Case cases[] = {{0, false}, {1, false}, {99, false}, {100, true}, {250, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_ms);
    DoorFixture f;
    EXPECT_FALSE(CheckAbortKey(f.s));  // the first call always looks
    EXPECT_EQ(f.console.polls, 1);
    f.link.Type(" ");
    f.console.PushKey(11);
    f.clock.Advance(c.after_ms);
    EXPECT_EQ(CheckAbortKey(f.s), c.looked);
    EXPECT_EQ(f.console.polls, c.looked ? 2 : 1);
    EXPECT_EQ(f.link.input.size(), 1u) << "the caller's key waits while the local one is read";
    if (!c.looked) {
      // The keys wait for the look that is due, which takes the local one first.
      f.clock.Advance(100 - c.after_ms);
      EXPECT_TRUE(CheckAbortKey(f.s));
      EXPECT_EQ(f.console.polls, 2);
    }
  }
}

// The export asks after every message: a thousand calls without a wait
// read nothing after the first, and the spacing runs from the last look.
TEST(CheckAbortKey, ManyCallsInOneSpellReadNothingAfterTheFirst) {
  DoorFixture f;
  EXPECT_FALSE(CheckAbortKey(f.s));
  f.link.Type(" ");
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(CheckAbortKey(f.s));
  EXPECT_EQ(f.console.polls, 1);
  f.clock.Advance(100);
  EXPECT_TRUE(CheckAbortKey(f.s));
  EXPECT_TRUE(f.link.input.empty());
  f.link.Type(" ");
  f.clock.Advance(60);
  EXPECT_FALSE(CheckAbortKey(f.s));
  f.clock.Advance(40);
  EXPECT_TRUE(CheckAbortKey(f.s));
  EXPECT_EQ(f.console.polls, 3);
}

TEST(DrainCallerInput, ReadsEverythingWaiting) {
  DoorFixture f;
  f.link.Type("abc\r\n");
  EXPECT_EQ(DrainCallerInput(f.s), "abc\r\n");
  EXPECT_TRUE(f.link.input.empty());
}

}  // namespace
}  // namespace satchel
