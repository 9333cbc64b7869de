// The real door on a sample node, the caller on a pty: the banner, the
// prompt, typing at it, the statistics, an idle door, and bad start-ups.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/door_session.h"

namespace satchel::e2e {
namespace {

constexpr char kPrompt[] = "Satchel\x1B[1;36m Command? ";

TEST(StartupE2e, BannerStandsASecondAndThePromptShowsTheMinutesLeft) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));

  ASSERT_TRUE(caller.Expect("Initializing...")) << caller.output();
  auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(caller.Expect(kPrompt)) << caller.output();
  auto gone = std::chrono::steady_clock::now();
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(gone - shown).count(), 950);

  const std::string& out = caller.output();
  const std::string green = "\x1B[1;32m", red = "\x1B[1;31m";
  EXPECT_NE(out.find(green + "\r\n" + std::string(33, ' ') + "S a t c h e l\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(red + std::string(36, ' ') + "v1.0\xE1" "16\n\r\n" + red + "Initializing..."),
            std::string::npos)
      << out;
  std::smatch m;
  EXPECT_TRUE(std::regex_search(out, m, std::regex("\x1B\\[0m\x1B\\[1;31m\\(\x1B\\[1;32m([0-9]+) left")))
      << out;
  if (!m.empty()) {
    EXPECT_GT(std::stoi(m[1]), 0);
  }

  caller.HangUp();
  EXPECT_NE(caller.WaitExit(), -1);
}

TEST(StartupE2e, TypingAtThePrompt) {
  SampleNode node("--first-visit");
  ASSERT_TRUE(node.ok());
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(kPrompt)) << caller.output();

  // A third character is refused with a bell and not shown.
  caller.TakeOutput();
  ASSERT_TRUE(caller.SendSlowly("XYZ", 100ms));
  ASSERT_TRUE(caller.Expect("\a"));
  caller.ReadFor(300ms);
  EXPECT_EQ(caller.output(), "XY\a");

  // A cursor key and DEL take both back; W is then the whole answer.
  ASSERT_TRUE(caller.Send("\x1B[A"));
  caller.ReadFor(300ms);
  ASSERT_TRUE(caller.Send("\x7F"));
  caller.ReadFor(300ms);
  ASSERT_TRUE(caller.Send("W\r"));
  ASSERT_TRUE(caller.Expect("Last Date/Time in Door : \x1B[1;33m07/29/91 at 12:00 pm\r\n")) << caller.output();
  ASSERT_TRUE(caller.Expect("Press (Enter) "));
  EXPECT_EQ(caller.output().find("XYZ"), std::string::npos);
  ASSERT_TRUE(caller.AnswerEnter(kPrompt));  // the prompt drops what was typed before it was up

  // A line sent whole is taken whole; what follows its CR is the next answer.
  caller.TakeOutput();
  ASSERT_TRUE(caller.Send("XG\rW\r"));
  ASSERT_TRUE(caller.Expect("XG \r\n")) << caller.output();
  ASSERT_TRUE(caller.Expect(kPrompt));
  ASSERT_TRUE(caller.Expect("W \r\n")) << caller.output();
  ASSERT_TRUE(caller.Expect("here are your Satchel Door Statistics")) << caller.output();
  ASSERT_TRUE(caller.Expect("Press (Enter) "));
  ASSERT_TRUE(caller.AnswerEnter(kPrompt)) << caller.output();

  // DG in one burst, CR included: the answer is both letters.
  caller.TakeOutput();
  ASSERT_TRUE(caller.Send("DG\r"));
  ASSERT_TRUE(caller.Expect("DG \r\n")) << caller.output();

  caller.HangUp();
  EXPECT_NE(caller.WaitExit(), -1);
}

TEST(StartupE2e, IdleDoorAtThePromptUsesNoMeasurableCpu) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(kPrompt)) << caller.output();
  caller.ReadFor(300ms);
  long long before = CpuTicks(caller.pid());
  ASSERT_GE(before, 0);
  caller.ReadFor(3000ms);
  long long after = CpuTicks(caller.pid());
  double seconds = static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  EXPECT_LT(seconds, 0.05);
  caller.HangUp();
  EXPECT_NE(caller.WaitExit(), -1);
}

TEST(StartupE2e, MissingOrBadConfigurationStopsWithStatusOne) {
  struct Case {
    const char* name;
    std::string config_text;  // empty: the file is removed
    std::vector<const char*> named;
  } cases[] = {
      {"missing", "", {"SATCHEL.CFG"}},
      {"cut short", "SATDEMO\r\nSpringfield\r\n", {"SATCHEL.CFG", "line"}},
  };
  for (const Case& c : cases) {
    SampleNode node;
    ASSERT_TRUE(node.ok());
    const std::string sys_before = ReadFile(node.DoorInfo());
    if (c.config_text.empty()) {
      std::filesystem::remove(node.ConfigFile());
    } else {
      std::ofstream(node.ConfigFile(), std::ios::binary) << c.config_text;
    }
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    EXPECT_EQ(caller.WaitExit(), 1) << c.name;
    std::string out = caller.output();
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const char* word : c.named) {
      std::string upper = word;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(out.find(upper), std::string::npos) << c.name << ": " << caller.output();
    }
    EXPECT_EQ(ReadFile(node.DoorInfo()), sys_before) << c.name;
  }
}

TEST(StartupE2e, NoArgumentGivesUsage) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({SATCHEL_BINARY}, {"SATCHEL_CONSOLE=none"}));
  EXPECT_EQ(caller.WaitExit(), 1);
  EXPECT_NE(caller.output().find("usage: satchel CONFIGPATH"), std::string::npos) << caller.output();
}

}  // namespace
}  // namespace satchel::e2e
