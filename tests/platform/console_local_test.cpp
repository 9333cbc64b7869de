// Choosing the console from the environment, the headless console, the dump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console_choice.h"
#include "platform/local_console.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"

namespace satchel::platform {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;

TEST(ConsoleLocal, HeadlessKeepsCellsAndGivesNoKeys) {
  auto console = LocalConsole::Headless();
  EXPECT_TRUE(console->headless());
  // With -1 there is nothing to wait on; poll() skips negative descriptors.
  EXPECT_EQ(console->KeyboardDescriptor(), -1);
  EXPECT_EQ(console->TerminalDescriptor(), -1);
  EXPECT_EQ(console->PollKey(), kNoKey);

  // Positions count from 1, so the text starts at row 2, column 3. ANSI cyan (36) is PC colour 3,
  // and bold adds 8, giving 0x0B.
  console->WriteAnsi("\x1B[2;3H\x1B[1;36mok");
  EXPECT_EQ(console->screen().At(2, 3), (Cell{'o', 0x0B}));

  console->Beep();
  console->Refresh();
  console->Suspend();
  console->Resume();
}

TEST(ConsoleLocal, CloseWritesTheScreenDumpOnce) {
  std::string path = ::testing::TempDir() + "console_dump_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  ScopedEnv dump("SATCHEL_SCREEN_DUMP", path.c_str());
  auto console = LocalConsole::Headless();
  console->screen().WriteText("Hello \x82\r\n  second  ");
  console->screen().PutDirect(24, 2, "status", 0x70);
  console->Close();

  // One line per screen row, 25 in all: two of text, 21 blank for rows 3 to 23, the status row and
  // a blank last one. Trailing blanks are dropped, leading ones stay, and byte 0x82 comes out as
  // UTF-8 é.
  std::string expected = "Hello é\n  second\n" + std::string(21, '\n') + " status\n\n";
  EXPECT_EQ(ReadFile(path), expected);

  // Changes the cells, so a second dump would differ from the expected text.
  console->screen().WriteText("later");
  console->Close();  // a second close writes nothing
  EXPECT_EQ(ReadFile(path), expected);
  std::remove(path.c_str());
}

TEST(ConsoleLocal, NoDumpWithoutTheSetting) {
  ScopedEnv dump("SATCHEL_SCREEN_DUMP", nullptr);
  auto console = LocalConsole::Headless();
  console->Close();
  console->Close();
}

TEST(ConsoleLocal, EnvironmentChoosesHeadlessWhenNoTerminalCanBeUsed) {
  int null_fd = open("/dev/null", O_RDWR);
  ASSERT_GE(null_fd, 0);
  // No caller descriptor is given, so the setting alone must lead to the headless console.
  struct Case {
    const char* setting;
    int caller_fd;
  } cases[] = {
      {"none", -1},
      {"/nonexistent/tty", -1},
      {"/dev/null", -1},  // not a terminal
  };
  for (const Case& c : cases) {
    ScopedEnv env("SATCHEL_CONSOLE", c.setting);
    auto console = OpenConsoleFromEnvironment(c.caller_fd);
    // ASSERT rather than EXPECT: the next lines dereference the pointer.
    ASSERT_TRUE(console);
    EXPECT_TRUE(console->headless()) << c.setting;
    console->Close();
  }
  close(null_fd);
}

// "auto" must never draw on the caller's own line: with the controlling
// terminal handed in as the caller's descriptor it stays headless.
TEST(ConsoleLocal, AutoRefusesTheCallersLine) {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  // Without a controlling terminal, a headless result would not show that the caller's line was
  // refused.
  if (tty < 0) GTEST_SKIP() << "no controlling terminal";
  ScopedEnv env("SATCHEL_CONSOLE", "auto");
  auto console = OpenConsoleFromEnvironment(tty);
  EXPECT_TRUE(console->headless());
  close(tty);
}

}  // namespace
}  // namespace satchel::platform
