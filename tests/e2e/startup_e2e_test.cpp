// The real door on a sample node, the caller on a pty: the banner, the
// prompt, typing at it, the statistics, an idle door, and bad start-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "e2e/node_fixture.h"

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

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

constexpr char kNotAvailable[] = "Satchel is not available right now; returning you to the BBS.\r\n";
const std::regex kErrorLogLine("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [^\r\n]+\r\n");

// The door's error log, as it lies in the door's directory.
std::string ErrorLog(const SampleNode& node) { return ReadFile(node.DoorDir() + "/SATCHEL.ERR"); }

// A door that cannot start tells the sysop why, in the error log and on
// stderr when stderr is not the caller's line; the caller, whose line
// works, reads one plain line and never a host path.
TEST(StartupE2e, AStopAtStartUpTellsTheSysopAndNotTheCaller) {
  struct Case {
    const char* name;
    std::function<void(const SampleNode&)> spoil;
    std::vector<const char*> named;  // in the message, case-blind
  };
  const Case cases[] = {
      {"configuration file missing", [](const SampleNode& n) { std::filesystem::remove(n.ConfigFile()); },
       {"SATCHEL.CFG"}},
      {"configuration file cut short",
       [](const SampleNode& n) { std::ofstream(n.ConfigFile(), std::ios::binary) << "SATDEMO\r\nSpringfield\r\n"; },
       {"SATCHEL.CFG", "line"}},
      {"door user file cut short",
       [](const SampleNode& n) { std::filesystem::resize_file(n.DoorUser(), 100); },
       {"USERS.SYS", "100 bytes"}},
  };
  for (const Case& c : cases) {
    for (bool stderr_apart : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stderr_apart ? ", stderr apart" : ", stderr on the caller's line"));
      SampleNode node;
      ASSERT_TRUE(node.ok());
      c.spoil(node);
      const std::string sys_before = ReadFile(node.DoorInfo());
      const std::string err_file = node.root() + "/stderr.txt";
      PtyCaller caller;
      if (stderr_apart) {
        // The BBS sent the door's stderr elsewhere than the caller's line.
        ASSERT_TRUE(node.StartDoor(caller, {}, "C:\\DOORS\\SATCHEL\\SATCHEL.CFG",
                                   {"/bin/sh", "-c", "exec \"$@\" 2>'" + err_file + "'", "sh"}));
      } else {
        ASSERT_TRUE(node.StartDoor(caller));
      }
      EXPECT_EQ(caller.WaitExit(), 1);

      const std::string& out = caller.output();
      ASSERT_GE(out.size(), std::strlen(kNotAvailable)) << out;
      EXPECT_EQ(out.substr(out.size() - std::strlen(kNotAvailable)), kNotAvailable) << out;
      EXPECT_EQ(out.find("satchel:"), std::string::npos) << out;
      const std::string log = ErrorLog(node);
      EXPECT_TRUE(std::regex_match(log, kErrorLogLine)) << log;
      const std::string told = stderr_apart ? ReadFile(err_file) : "";
      for (const char* word : c.named) {
        EXPECT_EQ(Upper(out).find(Upper(word)), std::string::npos) << out;
        EXPECT_NE(Upper(log).find(Upper(word)), std::string::npos) << log;
        if (stderr_apart) {
          EXPECT_NE(Upper(told).find(Upper(word)), std::string::npos) << told;
        }
      }
      if (stderr_apart) {
        EXPECT_EQ(told.rfind("satchel: ", 0), 0u) << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << told;
      }
      EXPECT_EQ(ReadFile(node.DoorInfo()), sys_before);
    }
  }
}

// SATCHEL_LINK naming a line that cannot be opened: the host's files are
// left as they were, so the host takes the caller back, and the sysop reads
// why with the setting and its path.
TEST(StartupE2e, ALineThatCannotBeOpenedChangesNoHostFileAndExitsTwo) {
  for (const char* spec : {"/nonexistent/ttyS9", "/dev/null", "fd:77"}) {
    SCOPED_TRACE(spec);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    for (const std::string& path : {node.DoorInfo(), node.DoorUser(), node.CallerLog()}) AgeFile(path);
    const std::string sys = ReadFile(node.DoorInfo()), users = ReadFile(node.DoorUser()),
                      log = ReadFile(node.CallerLog());
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller, {std::string("SATCHEL_LINK=") + spec}));
    EXPECT_EQ(caller.WaitExit(), 2);

    for (const std::string& path : {node.DoorInfo(), node.DoorUser(), node.CallerLog()})
      EXPECT_FALSE(WrittenSinceAged(path)) << path;
    EXPECT_EQ(ReadFile(node.DoorInfo()), sys);
    EXPECT_EQ(ReadFile(node.DoorUser()), users);
    EXPECT_EQ(ReadFile(node.CallerLog()), log);
    const std::string error_log = ErrorLog(node);
    EXPECT_TRUE(std::regex_match(error_log, kErrorLogLine)) << error_log;
    EXPECT_NE(error_log.find(std::string("SATCHEL_LINK=") + spec), std::string::npos) << error_log;
    // The pty is not the caller's line here: it hears the reason on stderr.
    EXPECT_NE(caller.output().find(std::string("satchel: SATCHEL_LINK=") + spec), std::string::npos)
        << caller.output();
  }
}

// A command line not understood: exit status 2, as for an unknown option.
TEST(StartupE2e, NoArgumentGivesUsage) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({SATCHEL_BINARY}, {"SATCHEL_CONSOLE=none"}));
  EXPECT_EQ(caller.WaitExit(), 2);
  EXPECT_NE(caller.output().find("usage: satchel CONFIGPATH"), std::string::npos) << caller.output();
}

}  // namespace
}  // namespace satchel::e2e
