// Choosing the caller's line from SATCHEL_LINK, and the serial device.
#include "serial/link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/pty_caller.h"
#include "serial/open_link.h"

namespace satchel::serial {
namespace {

using test::PtyCaller;

// A setting that cannot be used still gives a link object, so callers get no null pointer.
// Activate returns false, and the calls after it must return without effect: reads give -1 and the
// carrier is off.
TEST(OpenLink, ALineThatCannotBeOpenedHasNoDriverAndDoesNothing) {
  // The failing fd: forms have no number, letters, a minus sign, letters after the digits, and a
  // value over a 32-bit int's 2147483647.
  const char* specs[] = {"/nonexistent/ttyS9", "/dev/null", "fd:", "fd:x", "fd:-1", "fd:12abc",
                         "fd:99999999999", "FD:3", "tty"};
  for (const char* spec : specs) {
    auto link = OpenLink(spec);
    ASSERT_TRUE(link) << spec;
    EXPECT_FALSE(link->Activate()) << spec;
    link->SetRate(2400);
    link->SetFlowControl(true);
    link->SetDtr(true);
    link->PurgeInput();
    link->PurgeOutput();
    link->WriteBlock("nobody hears this");
    link->Flush();
    EXPECT_FALSE(link->CarrierDetect()) << spec;
    EXPECT_EQ(link->Peek(), -1) << spec;
    EXPECT_EQ(link->Receive(), -1) << spec;
    EXPECT_EQ(link->ChildDescriptor(), -1) << spec;
    EXPECT_EQ(link->PollDescriptor(), -1) << spec;
    link->Deinitialise();
  }
}

TEST(OpenLink, TheFailureNamesTheSettingThePathAndTheReason) {
  // dup takes the lowest free number, and closing it leaves a number known not to be open. That
  // holds only until something opens another descriptor.
  int fd = dup(0);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string closed = "fd:" + std::to_string(fd);
  const struct {
    std::string spec;
    const char* reason;
  } cases[] = {
      {"/nonexistent/ttyS9", "No such file or directory"},
      {"/dev/null", "not a terminal"},
      {"fd:x", "not a descriptor number"},
      {closed, "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that OpenLink replaces old text. On success it must leave the
    // string empty, as checked after the loop.
    std::string failure = "left over";
    auto link = OpenLink(c.spec, &failure);
    EXPECT_FALSE(link->Activate()) << c.spec;
    EXPECT_EQ(failure.rfind("SATCHEL_LINK=" + c.spec + ": the caller's line cannot be opened (", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
  }
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  {
    std::string failure = "left over";
    auto link = OpenLink("fd:" + std::to_string(sv[0]), &failure);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(link->Activate());
  }
  close(sv[0]);
  close(sv[1]);
}

TEST(OpenLink, AClosedInheritedDescriptorHasNoDriver) {
  int fd = dup(0);
  ASSERT_GE(fd, 0);
  close(fd);
  auto link = OpenLink("fd:" + std::to_string(fd));
  EXPECT_FALSE(link->Activate());
  EXPECT_FALSE(link->CarrierDetect());
  link->WriteBlock("x");
}

TEST(OpenLink, FromTheEnvironment) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  ASSERT_EQ(setenv("SATCHEL_LINK", ("fd:" + std::to_string(sv[0])).c_str(), 1), 0);
  {
    auto link = OpenLinkFromEnvironment();
    ASSERT_TRUE(link->Activate());
    EXPECT_EQ(link->ChildDescriptor(), sv[0]);
    link->WriteBlock("ok");
    char buf[4] = {};
    EXPECT_EQ(read(sv[1], buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "ok");
  }
  // Unset or empty: the door's stdin and stdout.
  for (bool empty : {false, true}) {
    if (empty) setenv("SATCHEL_LINK", "", 1);
    else unsetenv("SATCHEL_LINK");
    // The link is asked only for its descriptors and is not activated, so the test does not read
    // the runner's own stdin.
    auto link = OpenLinkFromEnvironment();
    EXPECT_EQ(link->ChildInput(), 0);
    EXPECT_EQ(link->ChildOutput(), 1);
  }
  unsetenv("SATCHEL_LINK");
  close(sv[0]);
  close(sv[1]);
}

// A pty slave stands in for a serial port: the same termios, but no modem
// lines, so the carrier falls back to the hang-up the descriptor shows.
TEST(DeviceLink, ADevicePathIsOpenedRaw8N1AndLeftBlockingForTransferPrograms) {
  PtyCaller caller;
  ASSERT_TRUE(caller.ok());
  // The slave is first put into line mode with echo, output processing and parity, so that the raw
  // settings found below must come from the link and not from the pty's first state.
  termios cooked{};
  ASSERT_EQ(tcgetattr(caller.slave_fd(), &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_cflag |= PARENB;
  ASSERT_EQ(tcsetattr(caller.slave_fd(), TCSANOW, &cooked), 0);

  auto link = OpenLink(caller.slave_path());
  ASSERT_TRUE(link->Activate());
  int fd = link->ChildDescriptor();
  ASSERT_GE(fd, 0);
  // O_NONBLOCK belongs to the open file, which a child shares, so leaving it set would change a
  // transfer program's reads too. FD_CLOEXEC belongs to this descriptor alone.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // other children do not inherit it
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // HUPCL off keeps the last close from lowering the modem lines, and CLOCAL on makes the driver
  // ignore the carrier line.
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | HUPCL));
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  link->SetRate(19200);
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));

  // With ONLCR still on, the line feed would arrive with a carriage return before it. With ICANON
  // on, the Z below, sent without a line end, would not wake the poll.
  link->WriteBlock("hi\n");
  EXPECT_TRUE(caller.Expect("hi\n", PtyCaller::Ms(1000)));
  ASSERT_TRUE(caller.Send("Z"));
  pollfd p{link->PollDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(link->Receive(), 'Z');

  EXPECT_TRUE(link->CarrierDetect());
  caller.HangUp();
  // A hang-up ends the poll though only POLLIN was asked for, because poll reports POLLHUP
  // unasked.
  p.revents = 0;
  EXPECT_EQ(poll(&p, 1, 2000), 1);  // the door's wait on the line ends
  EXPECT_EQ(link->Peek(), -1);       // and the look after it finds the hang-up
  EXPECT_FALSE(link->CarrierDetect());
}

}  // namespace
}  // namespace satchel::serial
