// The page-break prompt, the Enter pause and the abort keys.
#include "session/prompts.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::Esc;

// Drives two blocking prompts through a door fixture whose console supplies local keys and whose
// link records the bytes meant for the caller. Keys are queued first, because a prompt returns
// only once it has taken a key it accepts. The checks then compare the exact bytes sent with the
// local screen, since the prompt must vanish from both sides after it is answered.
constexpr char kMore[] = "More Y,n, (D)=Don't Stop? ";

TEST(MorePrompt, AcceptsYesNoDontStopInEitherCaseAndEnter) {
  struct Case {
    int key;
    std::string answer;
  };
  const Case cases[] = {{'y', "Y"}, {'Y', "Y"}, {'n', "N"}, {'N', "N"},
                        {'d', "D"}, {'D', "D"}, {'\r', "\r"}};
  for (const Case& c : cases) {
    DoorFixture f;
    PrintText(f.s, "ab");
    // Empties the record of sent bytes, so that "ab" is not counted with the prompt's own output.
    f.link.TakeSent();
    f.s.term.LineCount = 9;
    for (int ignored : {'x', '1', ' ', '\n'}) f.console.PushKey(ignored);
    f.console.PushKey(c.key);
    EXPECT_EQ(MorePrompt(f.s), c.answer);
    EXPECT_EQ(f.s.term.LineCount, 1);
    // No echo, no line end: the prompt and nothing else, then taken back.
    EXPECT_EQ(f.link.sent, kMore + std::string(26, '\b') + std::string(26, ' ') + std::string(26, '\b'));
    EXPECT_EQ(f.console.screen().row(), 1);
    EXPECT_EQ(f.console.screen().col(), 3);
    EXPECT_EQ(f.Row(1), "ab" + std::string(78, ' '));
  }
}

TEST(MorePrompt, InColourPutsTheCallersColourBack) {
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  ToggleGraphics(f.s);
  SetColour(f.s, TextColour::Green);
  f.link.TakeSent();
  f.console.PushKey('y');
  MorePrompt(f.s);
  // The prompt is 26 characters long, so ANSI mode moves back 26 columns and clears to the end of
  // the line. Green is sent again because the prompt itself was red.
  EXPECT_EQ(f.link.sent, Esc("[1;31m") + kMore + Esc("[26D") + Esc("[K") + Esc("[1;32m"));
  EXPECT_EQ(f.s.term.CurrentColour, Esc("[1;32m"));
  EXPECT_EQ(f.s.term.LocalColour, 15);
}

TEST(PressEnter, OnlyEnterEndsItAndThePromptIsErased) {
  for (int ansi : {0, 1}) {
    DoorFixture f;
    f.s.term.AnsiCapable = ansi;
    f.link.Type("x\r");  // typed ahead: purged, not an answer
    for (int key : {'y', ' ', '\r'}) f.console.PushKey(key);
    PressEnter(f.s);
    EXPECT_EQ(f.link.log, "purge-in;");
    // Without its line feed the prompt is 14 characters. Plain mode returns to column 1 and writes
    // 15 blanks, one more than EraseCount; ANSI mode moves back exactly 14.
    std::string erase = ansi == 0 ? "\r" + std::string(15, ' ') + "\r" : Esc("[14D") + Esc("[K");
    EXPECT_EQ(f.link.sent, "\nPress (Enter) " + erase);
    EXPECT_EQ(f.console.screen().row(), 2);
    EXPECT_EQ(f.console.screen().col(), 1);
    EXPECT_EQ(f.Row(2), std::string(80, ' '));
    EXPECT_EQ(f.s.term.EraseCount, 14);
  }
}

TEST(PressEnter, LocalModeLeavesThePortAlone) {
  DoorFixture f;
  f.s.term.LocalMode = true;
  f.console.PushKey('\r');
  PressEnter(f.s);
  EXPECT_EQ(f.link.log, "");
  EXPECT_EQ(f.link.sent, "");
  EXPECT_EQ(f.console.PollKey(), platform::kNoKey) << "the Enter was taken";
}

}  // namespace
}  // namespace satchel
