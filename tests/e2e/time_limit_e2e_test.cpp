// A caller whose time runs out: told so, and the door ends through the
// logoff with nothing drawn after the telling.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/door_session.h"

namespace satchel::e2e {
namespace {

using TimeLimitE2e = NodeTest;

constexpr char kTimeUp[] = "Sorry, your daily time limit has been exceeded!";

// PCBOARD.SYS with the minutes used before the door (bytes 55-56) set so
// that `left` of the minutes allowed (bytes 110-111) remain, counting the
// door's first started minute.
void LeaveMinutes(const SampleNode& node, int left) {
  std::string sys = ReadFile(node.DoorInfo());
  ASSERT_GE(sys.size(), 130u);
  const int allowed = static_cast<unsigned char>(sys[109]) | (static_cast<unsigned char>(sys[110]) << 8);
  const int before = allowed - 1 - left;
  sys[54] = static_cast<char>(before & 0xFF);
  sys[55] = static_cast<char>((before >> 8) & 0xFF);
  std::ofstream(node.DoorInfo(), std::ios::binary | std::ios::trunc) << sys;
}

// The rows of the screen dump, 25 of them.
std::vector<std::string> DumpRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::string row;
  for (char c : dump) {
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  rows.resize(25);
  return rows;
}

TEST_F(TimeLimitE2e, ACallerWithNoTimeLeftIsToldAtTheFirstPromptAndTheDoorEnds) {
  LeaveMinutes(node, -1);

  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect("Command? ")) << caller.output();
  ASSERT_TRUE(caller.Expect(kTimeUp)) << caller.output();
  EXPECT_EQ(caller.WaitExit(std::chrono::seconds(20)), 0);

  const std::string log = ReadFile(node.CallerLog());
  EXPECT_NE(log.find(" Off Abnormally"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(node.DoorInfo()).size(), 141u);
}

// The time runs out while the caller sits in a screen of its own: the
// words that end the session are the last thing on both screens, with no
// status lines or main menu drawn after them.
TEST_F(TimeLimitE2e, TimeRunningOutInsideAScreenLeavesItsWordsLast) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // typed, then awaited
  };
  const Case cases[] = {
      {"configuration menu", {{"C\r", "<ENTER> to Return to Main? "}}},
      {"conference screen", {{"C\r", "<ENTER> to Return to Main? "}, {"9", "(ENTER) = Next Screen? "}}},
      {"Press (Enter)", {{"W\r", "Press (Enter) "}}},
  };
  // One minute left, which ends at the clock's next minute, 15 s after
  // each door starts: the callers must reach their screens before it does.
  const std::vector<std::string> clock = {"SATCHEL_CLOCK_START=10:00:45"};

  struct Session {
    SampleNode node;
    PtyCaller caller;
  };
  std::vector<std::unique_ptr<Session>> sessions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = *sessions.emplace_back(std::make_unique<Session>());
    ASSERT_TRUE(s.node.ok());
    LeaveMinutes(s.node, 1);
    ASSERT_TRUE(s.node.StartDoor(s.caller, clock));
    ASSERT_TRUE(s.caller.Expect("1 left")) << s.caller.output();
    ASSERT_TRUE(s.caller.Expect(" Command? ")) << s.caller.output();
    for (const auto& [typed, awaited] : c.steps) {
      ASSERT_TRUE(s.caller.WaitUntilWaiting());
      ASSERT_TRUE(s.caller.Send(typed));
      ASSERT_TRUE(s.caller.Expect(awaited)) << s.caller.output();
    }
    ASSERT_EQ(s.caller.output().find(kTimeUp), std::string::npos) << "the time ran out too soon";
  }
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    PtyCaller& caller = sessions[i]->caller;
    ASSERT_TRUE(caller.Expect(kTimeUp, std::chrono::seconds(30))) << caller.output();
    EXPECT_EQ(caller.WaitExit(std::chrono::seconds(20)), 0);
    const std::string& out = caller.output();
    EXPECT_EQ(out.substr(out.rfind(kTimeUp)), std::string(kTimeUp) + "\r\n\r\n") << out;

    const SampleNode& node = sessions[i]->node;
    const std::vector<std::string> rows = DumpRows(ReadFile(node.ScreenDump()));
    int last = 22;
    while (last > 0 && rows[last].empty()) --last;
    EXPECT_EQ(rows[last], kTimeUp) << ReadFile(node.ScreenDump());
    EXPECT_NE(rows[24].find("[F7]=Immediate Logoff"), std::string::npos) << ReadFile(node.ScreenDump());
    EXPECT_NE(ReadFile(node.CallerLog()).find(" Off Abnormally"), std::string::npos);
  }
}

}  // namespace
}  // namespace satchel::e2e
