// The ncurses console for real: the probe runs in a tmux pane, tmux shows
// what it drew, and a function key typed into the pane reaches it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/local_console.h"
#include "support/file_bytes.h"
#include "support/run_command.h"

namespace satchel::platform {
namespace {

using testing::ReadFile;
using testing::RunCommand;

// Waits for a condition with a generous deadline; the deadline only stops a
// broken run from hanging, nothing is asserted about speed.
template <typename Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 200; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

class TmuxPane {
 public:
  explicit TmuxPane(const std::string& name)
      : socket_("satchel-console-" + name + "-" + std::to_string(getpid())) {}
  ~TmuxPane() { RunCommand(Tmux("kill-server") + " 2>/dev/null"); }

  std::string Tmux(const std::string& args) const { return "tmux -u -L " + socket_ + " -f /dev/null " + args; }
  bool Start(const std::string& command) const {
    return std::system((Tmux("new-session -d -x 80 -y 25 ") + "'" + command + "'").c_str()) == 0;
  }
  std::string Capture(bool escapes = false) const {
    return RunCommand(Tmux(escapes ? "capture-pane -p -e" : "capture-pane -p"));
  }
  void SendKeys(const std::string& keys) const { RunCommand(Tmux("send-keys " + keys)); }

 private:
  std::string socket_;
};

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string KeyFile(const std::string& name) {
  std::string path = ::testing::TempDir() + "console_probe_" + name + "_" + std::to_string(getpid());
  std::remove(path.c_str());
  return path;
}

TEST(ConsoleTmux, ProbeDrawsInAPaneAndReceivesF7) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string keys = KeyFile("draw");
  TmuxPane pane("draw");
  ASSERT_TRUE(pane.Start("SATCHEL_CONSOLE=/dev/tty " + std::string(SATCHEL_CONSOLE_PROBE) + " " + keys + " 60"));
  ASSERT_TRUE(Eventually([&] { return ReadFile(keys).find("ready") != std::string::npos; }))
      << ReadFile(keys);
  ASSERT_TRUE(Eventually([&] { return pane.Capture().find("Probe status line") != std::string::npos; }))
      << pane.Capture();

  std::string screen = pane.Capture();
  EXPECT_NE(screen.find("Probe text on the sysop screen"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╔══╗ box ░▒▓"), std::string::npos) << screen;

  // Yellow text, the black-on-white status line and its blinking colon.
  std::string coloured = pane.Capture(true);
  bool yellow = coloured.find("93m") != std::string::npos || coloured.find("33m") != std::string::npos;
  EXPECT_TRUE(yellow) << coloured;
  EXPECT_NE(coloured.find("30m\x1B[47mProbe status line"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("5m"), std::string::npos) << coloured;

  pane.SendKeys("F7");
  pane.SendKeys("x");
  std::string expected = "ready\n" + std::to_string(kKeyF7) + "\n" + std::to_string('x') + "\n";
  EXPECT_TRUE(Eventually([&] { return ReadFile(keys) == expected; })) << ReadFile(keys);
  EXPECT_EQ(kKeyF7, kExtendedKey + 0x41);

  pane.SendKeys("q");
  Eventually([&] { return ReadFile(keys).find("113\n") != std::string::npos; });
  std::remove(keys.c_str());
}

// F5's shell: while suspended the child owns the terminal; on resume the
// door's screen is drawn again in full over whatever the child left.
TEST(ConsoleTmux, SuspendHandsTheTerminalOverAndResumeRedraws) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string keys = KeyFile("suspend");
  TmuxPane pane("suspend");
  ASSERT_TRUE(pane.Start("SATCHEL_CONSOLE=/dev/tty " + std::string(SATCHEL_CONSOLE_PROBE) + " " + keys + " 60"));
  ASSERT_TRUE(Eventually([&] { return pane.Capture().find("Probe status line") != std::string::npos; }));

  pane.SendKeys("s");
  ASSERT_TRUE(Eventually([&] { return pane.Capture().find("plain child text") != std::string::npos; }))
      << pane.Capture();
  pane.SendKeys("r Enter");
  ASSERT_TRUE(Eventually([&] { return ReadFile(keys).find("resumed") != std::string::npos; })) << ReadFile(keys);
  EXPECT_TRUE(Eventually([&] {
    std::string screen = pane.Capture();
    return screen.find("plain child text") == std::string::npos &&
           screen.find("Probe status line") != std::string::npos &&
           screen.find("Probe text on the sysop screen") != std::string::npos;
  })) << pane.Capture();

  pane.SendKeys("q");
  Eventually([&] { return ReadFile(keys).find("113\n") != std::string::npos; });
  std::remove(keys.c_str());
}

// "auto" takes the controlling terminal, except when that terminal is the
// caller's line (here: the probe is told its stdin is the caller).
TEST(ConsoleTmux, AutoUsesTheControllingTerminalUnlessItIsTheCallersLine) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    const char* env;
    const char* caller_fd;
    const char* first_line;
  } cases[] = {
      {"unset", "env -u SATCHEL_CONSOLE", "-1", "ready"},
      {"auto", "env SATCHEL_CONSOLE=auto", "-1", "ready"},
      {"caller", "env SATCHEL_CONSOLE=auto", "0", "headless"},
      {"none", "env SATCHEL_CONSOLE=none", "-1", "headless"},
  };
  for (const Case& c : cases) {
    std::string keys = KeyFile(c.name);
    TmuxPane pane(c.name);
    ASSERT_TRUE(pane.Start(std::string(c.env) + " " + SATCHEL_CONSOLE_PROBE + " " + keys + " 60 " + c.caller_fd +
                           "; sleep 30"));
    std::string expected = std::string(c.first_line) + "\n";
    EXPECT_TRUE(Eventually([&] { return ReadFile(keys) == expected; })) << c.name << ": " << ReadFile(keys);
    std::remove(keys.c_str());
  }
}

}  // namespace
}  // namespace satchel::platform
