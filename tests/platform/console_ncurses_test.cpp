// The ncurses console on a pseudo-terminal: keys as the door sees them, and
// drawing only when the cells changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console_choice.h"
#include "platform/local_console.h"
#include "support/scoped_env.h"

namespace satchel::platform {
namespace {

using testing::ScopedEnv;

// A console drawn on the slave side of a pty; the test plays the terminal
// on the master side.
class ConsoleNcurses : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    int slave = -1;
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    close(slave);  // the console opens the device by its path
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ScopedEnv term("TERM", "xterm");
    ScopedEnv device("SATCHEL_CONSOLE", name);
    console_ = OpenConsoleFromEnvironment(-1);
    ASSERT_FALSE(console_->headless());
  }
  void TearDown() override {
    if (console_) console_->Close();
    if (master_ >= 0) close(master_);
  }

  // What the console has sent to the terminal since the last call.
  std::string Drain() {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 50) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  int KeyAfterTyping(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd pfd{console_->KeyboardDescriptor(), POLLIN, 0};
    poll(&pfd, 1, 2000);
    int key = console_->PollKey();
    while (console_->PollKey() != kNoKey) {
    }
    return key;
  }

  int master_ = -1;
  std::unique_ptr<LocalConsole> console_;
};

TEST_F(ConsoleNcurses, KeysArriveAsPcCodes) {
  struct Case {
    const char* typed;
    int key;
  } cases[] = {
      {"a", 'a'},          {"\r", '\r'},          {"\x7F", 8},           {"\b", 8},
      {"\x0B", 11},        {"\x82", 0x82},        {"\x1B[15~", kKeyF5},  {"\x1B[18~", kKeyF7},
      {"\x1B[19~", kKeyF8}, {"\x1B[21~", kKeyF10}, {"\x1B", 27},
      // Keys the door has no use for still arrive: the sysop's typing is activity.
      {"\x1BOP", kExtendedKey + 0x3B},  {"\x1BOA", kExtendedKey + 0x48}, {"\x1B[6~", kExtendedKey + 0x51},
      {"\x1B[3~", kExtendedKey + 0x53}, {"\x1B[24~", kExtendedKey + 0x86},
  };
  Drain();
  for (const Case& c : cases) {
    EXPECT_EQ(KeyAfterTyping(c.typed), c.key) << std::string(c.typed + (c.typed[0] == '\x1B'));
  }
  EXPECT_GE(console_->KeyboardDescriptor(), 0);
  EXPECT_TRUE(isatty(console_->TerminalDescriptor()));
}

TEST_F(ConsoleNcurses, RefreshDrawsOnlyWhenTheScreenChanged) {
  Drain();
  console_->Refresh();
  EXPECT_EQ(Drain(), "");

  console_->screen().PutDirect(3, 5, "Zebra", 0x07);
  console_->Refresh();
  EXPECT_NE(Drain().find("Zebra"), std::string::npos);

  console_->Refresh();
  EXPECT_EQ(Drain(), "");

  console_->screen().ShowCursor(false);
  console_->Refresh();
  EXPECT_NE(Drain(), "");
}

TEST_F(ConsoleNcurses, CloseEndsDrawingAndIsSafeTwice) {
  console_->Close();
  EXPECT_EQ(console_->KeyboardDescriptor(), -1);
  EXPECT_EQ(console_->PollKey(), kNoKey);
  console_->screen().WriteText("after close");
  console_->Refresh();
  console_->Beep();
  console_->Close();
  EXPECT_EQ(Drain().find("after close"), std::string::npos);
}

}  // namespace
}  // namespace satchel::platform
