// The caller's line on a pseudo-terminal, as a BBS or a telnet daemon
// hands it over: raw bytes, terminal settings, and the caller hanging up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "serial/fd_link.h"
#include "serial/link.h"
#include "serial/terminal_settings.h"
#include "support/pty_caller.h"

namespace satchel::serial {
namespace {

using test::PtyCaller;

// What the caller's side can read within a second.
std::string CallerReads(PtyCaller& caller, std::size_t want) {
  for (int i = 0; i < 100 && caller.output().size() < want; ++i) caller.ReadFor(PtyCaller::Ms(10));
  return caller.TakeOutput();
}

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 1000) == 1;
}

// A terminal as the host may leave it: cooked, echoing, CR LF translation.
void MakeCooked(int fd) {
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  t.c_lflag |= ICANON | ECHO | ISIG;
  t.c_oflag |= OPOST | ONLCR;
  t.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

TEST(PtyLine, BytesPassBothWays) {
  PtyCaller caller;
  ASSERT_TRUE(caller.ok());
  FdLink link(caller.slave_fd());
  ASSERT_TRUE(link.Activate());
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  link.WriteBlock(all);
  link.Flush();
  EXPECT_TRUE(CallerReads(caller, all.size()) == all);

  ASSERT_TRUE(caller.Send("G\r"));
  ASSERT_TRUE(WaitReadable(link.PollDescriptor()));
  EXPECT_EQ(link.Receive(), 'G');
  EXPECT_EQ(link.Receive(), '\r');
  EXPECT_EQ(link.Peek(), -1);
  EXPECT_TRUE(link.CarrierDetect());

  // Typed ahead and purged: the next wait on the line waits.
  ASSERT_TRUE(caller.Send("typed ahead"));
  ASSERT_TRUE(WaitReadable(link.PollDescriptor()));
  link.PurgeInput();
  pollfd p{link.PollDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0);
  EXPECT_EQ(link.Peek(), -1);
}

TEST(PtyLine, ActivationMakesACookedTerminalRawAndDeinitialiseRestoresIt) {
  PtyCaller caller;
  FdLink link(caller.slave_fd());
  MakeCooked(caller.slave_fd());
  ASSERT_TRUE(link.Activate());

  link.WriteBlock("line\n");
  EXPECT_EQ(CallerReads(caller, 5), "line\n");  // no CR added
  ASSERT_TRUE(caller.Send("y"));               // no Enter: a hot key
  ASSERT_TRUE(WaitReadable(link.PollDescriptor()));
  EXPECT_EQ(link.Receive(), 'y');
  caller.ReadFor(PtyCaller::Ms(50));
  EXPECT_EQ(caller.TakeOutput(), "");  // not echoed by the terminal
  ASSERT_TRUE(caller.Send("\x03\r"));  // Ctrl-C is a byte, CR stays CR
  ASSERT_TRUE(WaitReadable(link.PollDescriptor()));
  EXPECT_EQ(link.Receive(), 0x03);
  EXPECT_EQ(link.Receive(), '\r');

  link.Deinitialise();
  termios t{};
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &t), 0);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_oflag & ONLCR);
}

TEST(PtyLine, TheCallerHangingUpDropsTheCarrierAndLaterOutputIsHarmless) {
  PtyCaller caller;
  FdLink link(caller.slave_fd());
  ASSERT_TRUE(link.Activate());
  EXPECT_TRUE(link.CarrierDetect());
  caller.HangUp();
  EXPECT_TRUE(WaitReadable(link.PollDescriptor()));  // the door's wait on the line ends
  EXPECT_EQ(link.Peek(), -1);  // and the look after it finds the hang-up
  EXPECT_FALSE(link.CarrierDetect());
  // Neither a signal nor a wait: the door still writes its goodbye.
  link.WriteBlock(std::string(50000, 'x'));
  link.Flush();
  link.PurgeOutput();
  link.PurgeInput();
  EXPECT_FALSE(link.CarrierDetect());
  EXPECT_EQ(link.Peek(), -1);
}

TEST(PtyLine, RateAndFlowControlApplyToTheTerminal) {
  PtyCaller caller;
  FdLink link(caller.slave_fd());
  ASSERT_TRUE(link.Activate());
  termios t{};
  link.SetRate(2400);
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
  link.SetRate(14400);  // no such rate code: left as it was
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  link.SetFlowControl(true);
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &t), 0);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  link.SetFlowControl(false);
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &t), 0);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
}

TEST(PtyLine, LoweringDtrWithoutModemControlClosesTheLine) {
  PtyCaller caller;
  int line = dup(caller.slave_fd());
  FdLink link(line);
  ASSERT_TRUE(link.Activate());
  link.SetDtr(false);
  EXPECT_FALSE(link.CarrierDetect());
  link.WriteBlock("gone");
  caller.ReadFor(PtyCaller::Ms(50));
  EXPECT_EQ(caller.TakeOutput(), "");
  // The number stays taken, so no later open can land on the caller's line.
  EXPECT_NE(fcntl(line, F_GETFD), -1);
  EXPECT_FALSE(isatty(line));
  close(line);
}

TEST(RateCode, TheStandardRatesAndNoOthers) {
  struct Case {
    long bps;
    speed_t code;
  } known[] = {{300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},  {4800, B4800},
               {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const auto& c : known) EXPECT_EQ(RateCode(c.bps), c.code) << c.bps;
  for (long bps : {0L, -1L, 110L, 14400L, 28800L, 33600L, 230400L}) EXPECT_FALSE(RateCode(bps)) << bps;
}

}  // namespace
}  // namespace satchel::serial
