// The main command loop and the W statistics: the prompt, the menu rule,
// the dispatch table and the last-visit text.
#include "main/main_loop.h"

#include <gtest/gtest.h>

#include "session/spine_fixture.h"
#include "session/statistics.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

TEST(Statistics, LastVisitText) {
  struct Case {
    const char* date;
    const char* time;
    const char* shown;
  } cases[] = {
      {"", "", "07/29/91 at 12:00 pm"},  // no stored visit
      {"261215", "20:30", "12/15/26 at 20:30 pm"},
      {"910101", "09:05", "01/01/91 at 09:05 am"},
      {"910101", "11:59", "01/01/91 at 11:59 am"},
      {"910101", "00:30", "01/01/91 at 12:00 pm"},  // hour 0 counts as none
      {"000000", "13:45", "07/29/91 at 13:45 pm"},
  };
  for (const Case& c : cases) EXPECT_EQ(LastVisitText(c.date, c.time), c.shown) << c.date << " " << c.time;
}

TEST(Statistics, ShowsEveryRowForAFirstVisit) {
  DoorFixture f;
  f.s.caller.TimesEntered = 1;
  f.s.caller.PacketsDownloaded = 0;
  f.s.caller.PacketsUploaded = 2;
  f.s.caller.ArchiverChoice = 2;
  f.s.config.ArchiverTable = {{"ZIP", "unzip", "zip"}, {"ARJ", "arj x", "arj a"}};
  f.s.caller.MessagesToday = 0;
  f.s.run.MaxMessages = 10000;
  ShowStatistics(f.s);
  EXPECT_EQ(f.link.sent,
            "\r\n\r\nJOHN,  here are your Satchel Door Statistics\r\n\r\n"
            "Times entered Satchel  : 1\r\n"
            "Last Date/Time in Door : 07/29/91 at 12:00 pm\r\n"
            "Archive format to use  : ARJ\r\n"
            "Packets you Downloaded : 0\r\n"
            "Packets you Uploaded   : 2\r\n"
            "Msgs Downloaded Today  : 0\r\n"
            "Maximum Msgs per Day   : 10000\r\n");
}

struct LoopFixture : DoorFixture {
  ScratchDir home;
  LoopFixture() {
    s.run.HomeDirectory = home / "";
    s.run.HomeDirectory.pop_back();
    home.Write("satchel.men", "PLAIN MENU\r\n");
    home.Write("satchelg.men", "COLOUR MENU\r\n");
    s.caller.ExpertMode = -1;
    s.term.AnsiCapable = 1;
  }
  int key = -1;
  // Types the answer once the prompt is out, as a caller would: the menu
  // file's own key checks must not take it. key is what the pass gave the next.
  void Answer(const std::string& typed) {
    auto done = std::make_shared<bool>(false);
    console.on_poll = [this, typed, done] {
      const std::string prompt = " Command? ";
      const std::string& sent = link.sent;
      if (!*done && sent.size() >= prompt.size() && sent.compare(sent.size() - prompt.size(), prompt.size(), prompt) == 0) {
        *done = true;
        link.Type(typed);
      }
      return platform::kNoKey;
    };
    key = MainLoopPass(s, key).key;
    if (s.run.SessionEnding) ADD_FAILURE() << "the session ended after " << typed << ": " << link.sent;
  }
};

TEST(MainLoop, PromptShowsTheMinutesLeftAndTakesTwoLetters) {
  LoopFixture f;
  f.Answer("XG\r");
  // The reset goes out even in plain mode; the marker and prompt follow.
  EXPECT_EQ(f.link.sent.rfind("\x1B[0m(599 left) Satchel Command? XG \r\n", 0), 0u) << f.link.sent;
  EXPECT_TRUE(f.s.run.GoodbyeAfterTransfer);
  EXPECT_EQ(f.s.caller.ExpertMode, 0) << "X complements the expert flag";
  EXPECT_EQ(f.link.sent.find("MENU"), std::string::npos) << "expert: no menu";
  EXPECT_NE(f.console.screen().Dump().find("(599 left) Satchel Command? XG"), std::string::npos);
}

TEST(MainLoop, MenuRuleAndDispatchOfTheSimpleCommands) {
  LoopFixture f;
  // Expert: an empty answer and an unknown letter show nothing.
  f.Answer("\r");
  f.Answer("Z\r");
  EXPECT_EQ(f.link.sent.find("MENU"), std::string::npos);
  EXPECT_EQ(f.key, 'Z');

  // "?" brings the menu in the next pass; M switches graphics and does the same.
  f.Answer("?\r");
  f.link.TakeSent();
  f.Answer("M\r");
  std::string sent = f.link.TakeSent();
  EXPECT_EQ(sent.rfind("\fPLAIN MENU", 0), 0u) << sent;
  EXPECT_TRUE(f.s.term.GraphicsMode);
  EXPECT_EQ(f.key, '?');
  f.Answer("X\r");
  sent = f.link.TakeSent();
  EXPECT_NE(sent.find("COLOUR MENU"), std::string::npos) << "the graphics menu after M";
  EXPECT_NE(sent.find("\x1B[1;37mSatchel\x1B[1;36m Command? "), std::string::npos) << sent;

  // Not expert now: the menu comes every pass.
  f.Answer("\r");
  EXPECT_NE(f.link.TakeSent().find("COLOUR MENU"), std::string::npos);
}

// M offers colour only to a terminal that shows it; it says so otherwise,
// and a caller who has colour may still turn it off.
TEST(MainLoop, MWithoutAnsiSaysColourStaysOff) {
  LoopFixture f;
  f.s.term.AnsiCapable = 0;
  f.Answer("M\r");
  EXPECT_FALSE(f.s.term.GraphicsMode);
  const std::string sent = f.link.TakeSent();
  EXPECT_NE(sent.find("\r\nYour terminal does not show ANSI colour, so colour stays off.\r\n"), std::string::npos)
      << sent;
  EXPECT_EQ(sent.find('\x1B'), std::string::npos) << sent;

  f.s.term.GraphicsMode = false;
  ToggleGraphics(f.s);  // as the host's graphics field may start it
  f.Answer("M\r");
  EXPECT_FALSE(f.s.term.GraphicsMode);
  EXPECT_EQ(f.link.TakeSent().find("stays off"), std::string::npos);
}

TEST(MainLoop, BurstTakesTheLineWholeAndLeavesTheRestForTheNextAnswer) {
  LoopFixture f;
  f.link.Type("ZG\rX\r");
  EXPECT_EQ(MainLoopPass(f.s).text, "ZG");
  EXPECT_TRUE(f.s.run.GoodbyeAfterTransfer);
  EXPECT_EQ(f.s.caller.ExpertMode, -1);
  EXPECT_EQ(MainLoopPass(f.s).text, "X");
  EXPECT_FALSE(f.s.run.GoodbyeAfterTransfer) << "cleared before every prompt";
  EXPECT_EQ(f.s.caller.ExpertMode, 0);
}

TEST(MainLoop, OPagesTheSysopAndWShowsTheStatistics) {
  LoopFixture f;
  f.s.config.SysopName = "DEMO SYSOP";
  f.s.caller.PageBell = false;
  f.FeedLine({"O\r", "\r"});
  MainLoopPass(f.s);
  EXPECT_NE(f.link.TakeSent().find("Sorry, DEMO SYSOP isn't available for chat."), std::string::npos);
  f.FeedLine({"W\r", "\r"});
  MainLoopPass(f.s);
  std::string sent = f.link.TakeSent();
  EXPECT_NE(sent.find("here are your Satchel Door Statistics"), std::string::npos);
  EXPECT_NE(sent.find("Press (Enter) "), std::string::npos);
}

TEST(MainLoop, EndingSessionLogsOffAbnormallyWithoutDispatching) {
  testing::NodeFixture f;
  f.Start();
  f.link.carrier = false;
  EXPECT_EQ(MainLoop(f.s), 0);
  EXPECT_EQ(f.s.run.AbnormalExit, 1);
  EXPECT_NE(testing::ReadFile(f.CallerLogPath()).find(" Off Abnormally"), std::string::npos);
}

// Time up or a keyboard timeout inside a screen: the caller's last words
// are the last thing sent and shown, with no menu or status redraw after.
TEST(MainLoop, TheSessionsLastWordsAreTheLastThingOnBothScreens) {
  const std::string time_up = "Sorry, your daily time limit has been exceeded!\r\n\r\n";
  const std::string timeout = "Keyboard timeout!  Call again...\r\n";
  const struct {
    const char* name;
    std::vector<std::string> answers;
    bool time_runs_out;
    const std::string& last_words;
  } cases[] = {
      {"configuration menu", {"C\r"}, true, time_up},
      {"conference screen", {"C\r", "9"}, true, time_up},
      {"Press (Enter)", {"W\r"}, true, time_up},
      {"More prompt of the help file", {"H\r"}, true, time_up},
      {"configuration menu, keyboard", {"C\r"}, false, timeout},
      {"Press (Enter), keyboard", {"W\r"}, false, timeout},
  };
  for (const auto& c : cases) {
    testing::NodeFixture f;
    f.Start();
    f.s.caller.ExpertMode = -1;
    // One minute left: it runs out at the next minute of the clock.
    if (c.time_runs_out) f.s.caller.MinutesBefore = static_cast<std::int16_t>(f.s.caller.MinutesAllowed - 2);
    f.s.caller.PageLength = 2;  // the help file stops at a More prompt
    f.FeedLine(c.answers);
    EXPECT_EQ(MainLoop(f.s), 0) << c.name;
    const std::string& sent = f.link.sent;
    const std::string& tail = c.last_words;
    ASSERT_GE(sent.size(), tail.size()) << c.name;
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail) << c.name << ": " << sent;

    int last = 23;
    while (last > 1 && f.Row(last).find_first_not_of(' ') == std::string::npos) --last;
    EXPECT_NE(f.Row(last).find(c.last_words.substr(0, c.last_words.find('\r'))), std::string::npos) << c.name << ":\n" << f.console.screen().Dump();
    EXPECT_NE(f.Row(25).find("[F7]=Immediate Logoff"), std::string::npos) << c.name;
    EXPECT_EQ(f.s.run.AbnormalExit, 1) << c.name;
  }
}

}  // namespace
}  // namespace satchel
