// The session clock: minutes in the door over hour and midnight changes,
// the warnings and the end of the caller's time, shell credit, minutes used.
#include "session/session_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "session/read_line.h"
#include "support/door_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::Esc;

// Checks the session's minute counting by setting the fake clock to chosen times and calling the
// clock functions directly, or by letting ReadLine wait until the time runs out. A table of small
// measurements covers hour and midnight changes, each on a fresh fixture. The later tests follow
// MinutesLeft through its warnings to the end of the session, and then the way it is shown to the
// caller. Minutes in the door count the started minute as a full one, so a caller has already used
// one minute on entry.
TEST(SessionClock, MidnightAndHourExamples) {
  struct Case {
    const char* what;
    std::function<int(DoorFixture&)> measure;
    int expected;
  };
  const Case cases[] = {
      {"10:59:50 to 11:00:05: the started minute and the hour change",
       [](DoorFixture& f) {
         // Only 15 seconds pass, but the count goes by clock minutes: one change of minute plus
         // the started minute gives 2.
         f.s.time.DoorStartTime = "10:59:50";
         f.clock.Set({11, 0, 5});
         UpdateMinutes(f.s);
         return int{f.s.time.MinutesInDoor};
       },
       2},
      {"23:58 to 00:03 in the door",
       [](DoorFixture& f) {
         // The five minutes across midnight plus the started one give 6.
         f.s.time.DoorStartTime = "23:58:00";
         f.clock.Set({0, 3, 0});
         UpdateMinutes(f.s);
         return int{f.s.time.MinutesInDoor};
       },
       6},
      {"a shell from 23:59:30 to 00:04:30 is credited the fallback",
       [](DoorFixture& f) {
         // Five minutes really pass, but the end is earlier in the day than the start, so a fixed
         // 3 minutes is credited instead of a difference.
         f.s.time.ShellStart = platform::TimeOfDay{23, 59, 30}.SecondOfDay();
         f.clock.Set({0, 4, 30});
         CreditShellTime(f.s);
         return int{f.s.time.ShellCredit};
       },
       3},
      {"a shell within the day: whole minutes, added to the credit",
       [](DoorFixture& f) {
         f.s.time.ShellCredit = 4;
         f.s.time.ShellStart = platform::TimeOfDay{10, 0, 0}.SecondOfDay();
         f.clock.Set({10, 5, 59});
         CreditShellTime(f.s);
         // After a shell the keyboard deadline is set 150 seconds ahead, not the usual 180:
         // 10:05:59 becomes 10:08:29. The 59 odd seconds earn no credit, so 4 + 5 gives 9.
         EXPECT_EQ(f.s.time.KeyboardDeadline, (platform::TimeOfDay{10, 8, 29}.SecondOfDay()));
         return int{f.s.time.ShellCredit};
       },
       9},
      {"logon 23:50, logoff 00:10, door entered 00:05: 20 + 6",
       [](DoorFixture& f) {
         f.s.caller.LogonMinute = 23 * 60 + 50;
         f.s.time.DoorStartTime = "00:05:00";
         f.clock.Set({0, 10, 0});
         return MinutesUsed(f.s);
       },
       26},
      {"MinutesAllowed 30 and MinutesBefore 28 leave 1 minute at the first prompt",
       [](DoorFixture& f) {
         // 30 allowed, less 28 used before and 1 for the started minute, leaves 1.
         f.s.caller.MinutesAllowed = 30;
         f.s.caller.MinutesBefore = 28;
         f.clock.Set({12, 0, 10});
         CheckTimeLimit(f.s);
         EXPECT_EQ(f.link.sent, "") << "no warning: the one-minute one follows the two-minute one";
         EXPECT_FALSE(f.s.run.SessionEnding);
         return int{f.s.time.MinutesLeft};
       },
       1},
      {"the ready second of start-up", [](DoorFixture& f) {
         // 12:00:00 is second 43200 of the day, and the ready second is the one after it.
         f.clock.Set({12, 0, 0});
         return ReadySecond(f.s);
       },
       43201},
  };
  for (const Case& k : cases) {
    DoorFixture f;
    EXPECT_EQ(k.measure(f), k.expected) << k.what;
  }
}

TEST(SessionClock, ThreeMinutesGiveBothWarningsOnceThenTimeUp) {
  DoorFixture f;
  f.s.caller.MinutesAllowed = 3;
  f.s.caller.MinutesBefore = 0;
  f.s.term.AnsiCapable = 1;
  f.s.term.GraphicsMode = false;
  ToggleGraphics(f.s);
  f.link.TakeSent();

  // Minutes left are 2 at 12:00, 1 at 12:01 and 0 at 12:02. The session therefore ends before the
  // idle keyboard warning, which would be due at 12:02:20.
  const Answer answer = ReadLine(f.s, {.length = 2, .upper_case = true, .valid_keys = "DU"});  // nothing typed: the clock runs out

  const std::string red = Esc("[1;31m");
  EXPECT_EQ(f.link.sent, red + " 2 Mins Left!\a" + Esc("[13D") + Esc("[K") +  //
                             red + " 1 Min Left!\a" + Esc("[12D") + Esc("[K") +  //
                             "\a" + red + "\r\nSorry, your daily time limit has been exceeded!\r\n\r\n");
  EXPECT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(answer.text, "\r");
  EXPECT_EQ(platform::FormatClock(f.clock.Now()).substr(0, 7), "12:02:0") << "ends at 12:02";
  // The warnings were taken off the local screen again.
  EXPECT_EQ(f.Row(1).find_first_not_of(' '), std::string::npos) << f.Row(1);
  // The closing message begins with its own line end, which puts it on row 2 below the erased
  // warnings.
  EXPECT_EQ(f.Row(2).substr(0, 47), "Sorry, your daily time limit has been exceeded!");
}

TEST(SessionClock, WarningsAreGivenAtTheirMinuteOnly) {
  struct Step {
    platform::TimeOfDay at;
    const char* shown;  // the warning text sent, or "" for none
  };
  // Entered 12:00:00 with 4 minutes: 2 left at 12:01, 1 left at 12:02.
  const Step steps[] = {
      {{12, 0, 30}, ""},
      {{12, 1, 0}, " 2 Mins Left!"},
      {{12, 1, 40}, ""},  // once only
      {{12, 2, 10}, " 1 Min Left!"},
      {{12, 2, 50}, ""},  // once only
  };
  // One fixture serves all the steps, because whether a warning has been given already is
  // remembered in the session.
  DoorFixture f;
  f.s.caller.MinutesAllowed = 4;
  f.s.caller.MinutesBefore = 0;
  for (const Step& step : steps) {
    f.clock.Set(step.at);
    CheckTimeLimit(f.s);
    const std::string sent = f.link.TakeSent();
    // The extra character compared is the bell. What follows it is the erasing of the warning,
    // which this test leaves out.
    EXPECT_EQ(sent.substr(0, std::string(step.shown).size() + 1),
              std::string(step.shown) + (*step.shown ? "\a" : ""))
        << platform::FormatClock(step.at);
    if (!*step.shown) {
      EXPECT_EQ(sent, "");
    }
    EXPECT_FALSE(f.s.run.SessionEnding);
  }
}

TEST(SessionClock, ShowTimeLeftPlainMarker) {
  DoorFixture f;
  f.s.caller.MinutesAllowed = 6;  // one minute in the door so far
  ShowTimeLeft(f.s, "X");
  EXPECT_EQ(f.s.time.MinutesLeft, 5);
  EXPECT_EQ(f.link.sent, "X(5 left) ");
  EXPECT_EQ(f.Row(1).substr(0, 11), "X(5 left)  ");
  EXPECT_EQ(f.console.screen().col(), 11);
}

TEST(SessionClock, ShowTimeLeftInColour) {
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  f.s.caller.MinutesAllowed = 46;
  ToggleGraphics(f.s);
  f.link.TakeSent();
  ShowTimeLeft(f.s, Esc("[0m"));
  // The marker is sent to the caller exactly as passed in. On the local screen the escape
  // sequences take no columns, so the row starts with the bracket.
  EXPECT_EQ(f.link.sent, Esc("[0m") + Esc("[1;31m") + "(" + Esc("[1;32m") + "45 left" + Esc("[1;31m") +
                             ") " + Esc("[1;36m"));
  EXPECT_EQ(f.Row(1).substr(0, 10), "(45 left) ");
}

}  // namespace
}  // namespace satchel
