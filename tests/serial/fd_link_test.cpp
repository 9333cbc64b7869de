// A line on an inherited socket or pipe: bytes both ways, carrier from the
// peer's hang-up, DTR drop as a shutdown, purges and writes that never hang.
#include "serial/fd_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "serial/descriptor_link.h"
#include "serial/stdio_link.h"

namespace satchel::serial {
namespace {

struct SocketPair {
  int door = -1, caller = -1;
  SocketPair() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0) {
      door = sv[0];
      caller = sv[1];
    }
  }
  ~SocketPair() {
    if (door >= 0) close(door);
    CloseCaller();
  }
  void CloseCaller() {
    if (caller >= 0) close(caller);
    caller = -1;
  }
  void CallerSends(std::string_view bytes) const {
    ASSERT_EQ(write(caller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the caller can read now (waits briefly for the first byte).
  std::string CallerReads(int wait_ms = 1000) const {
    std::string got;
    pollfd p{caller, POLLIN, 0};
    while (poll(&p, 1, got.empty() ? wait_ms : 0) > 0) {
      char buf[4096];
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  bool CallerSeesEndOfFile() const {
    pollfd p{caller, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return false;
    char c;
    return read(caller, &c, 1) == 0;
  }
};

// The door learns of a hang-up as it learns of a key: its wait on the line
// ends.
bool LineWakes(const Link& link) {
  pollfd p{link.PollDescriptor(), POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

std::string AllByteValues() {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  return all;
}

TEST(FdLink, BytesSentArriveUnchanged) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  link.WriteBlock(AllByteValues());
  link.Flush();
  EXPECT_EQ(pair.CallerReads(), AllByteValues());
  EXPECT_TRUE(link.CarrierDetect());
}

TEST(FdLink, PeekShowsTheNextByteAndReceiveTakesIt) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  EXPECT_EQ(link.Peek(), -1);
  EXPECT_EQ(link.Receive(), -1);
  pair.CallerSends(std::string_view("G\xff\x00", 3));
  pollfd p{link.PollDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(link.Peek(), 'G');
  EXPECT_EQ(link.Peek(), 'G');  // a peek does not take it
  EXPECT_EQ(link.Receive(), 'G');
  EXPECT_EQ(link.Peek(), 0xFF);  // a high byte is not "nothing waits"
  EXPECT_EQ(link.Receive(), 0xFF);
  EXPECT_EQ(link.Receive(), 0x00);
  EXPECT_EQ(link.Peek(), -1);
}

TEST(FdLink, EveryByteOfALongBurstIsReceivedInOrder) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  std::string sent;
  for (int i = 0; i < 5000; ++i) sent.push_back(static_cast<char>(i * 31));
  pair.CallerSends(sent);
  std::string got;
  for (int waits = 0; got.size() < sent.size() && waits < 500;) {
    if (link.Peek() < 0) {
      pollfd p{link.PollDescriptor(), POLLIN, 0};
      poll(&p, 1, 10);
      ++waits;
      continue;
    }
    got.push_back(static_cast<char>(link.Receive()));
  }
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

TEST(FdLink, TheCallerClosingTheLineDropsTheCarrierAndLaterWritesAreHarmless) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  EXPECT_TRUE(link.CarrierDetect());
  pair.CallerSends("Q");
  pair.CloseCaller();
  EXPECT_TRUE(LineWakes(link));
  // The look after the wait reads what came and finds the end of the input.
  EXPECT_EQ(link.Peek(), 'Q');
  EXPECT_FALSE(link.CarrierDetect());
  EXPECT_FALSE(link.CarrierDetect());  // stays lost
  // What the caller typed before hanging up is still there.
  EXPECT_EQ(link.Receive(), 'Q');
  // No SIGPIPE handler is installed here: the write itself must not raise it.
  link.WriteBlock(std::string(100000, 'x'));
  link.Flush();
  EXPECT_FALSE(link.CarrierDetect());
  EXPECT_EQ(link.PollDescriptor(), -1);  // nothing left to wait on
}

TEST(FdLink, AWriteIntoAClosedLineIsCarrierLoss) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  pair.CloseCaller();
  link.WriteBlock("after the hang-up");
  EXPECT_FALSE(link.CarrierDetect());
}

TEST(FdLink, LoweringDtrShutsTheSocketDown) {
  SocketPair pair;
  // The BBS still holds the socket: a plain close would not reach the caller.
  int held_by_host = dup(pair.door);
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  link.SetDtr(true);
  EXPECT_TRUE(link.CarrierDetect());
  link.SetDtr(false);
  EXPECT_TRUE(pair.CallerSeesEndOfFile());
  EXPECT_FALSE(link.CarrierDetect());
  close(held_by_host);
}

TEST(FdLink, PurgeInputDropsWhatWaits) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  pair.CallerSends("typed ahead");
  pollfd p{link.PollDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(link.Peek(), 't');  // part of it is in the line's own buffer now
  link.PurgeInput();
  EXPECT_EQ(link.Peek(), -1);
  EXPECT_EQ(poll(&p, 1, 0), 0);  // a wait after the purge waits
  pair.CallerSends("Y");
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_EQ(link.Receive(), 'Y');
  EXPECT_TRUE(link.CarrierDetect());
}

TEST(FdLink, ALargeBlockIsWrittenWhole) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  std::string block;
  for (int i = 0; i < 3 * 1024 * 1024; ++i) block.push_back(static_cast<char>(i % 251));
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while (got.size() < block.size() && (n = read(pair.caller, buf, sizeof buf)) > 0)
      got.append(buf, static_cast<std::size_t>(n));
  });
  link.WriteBlock(block);
  reader.join();
  EXPECT_EQ(got.size(), block.size());
  EXPECT_TRUE(got == block);
  EXPECT_TRUE(link.CarrierDetect());
}

TEST(FdLink, ACallerThatNeverReadsCannotHoldAWriteForever) {
  SocketPair pair;
  FdLink link(pair.door);
  ASSERT_TRUE(link.Activate());
  link.set_write_stall_ms(200);
  link.WriteBlock(std::string(8 * 1024 * 1024, 'x'));
  EXPECT_FALSE(link.CarrierDetect());
}

TEST(FdLink, BeforeActivationTheLineIsNotRead) {
  // A local session never activates the line, which may then be the
  // sysop's own terminal: its keys belong to the console.
  SocketPair pair;
  FdLink link(pair.door);
  pair.CallerSends("k");
  EXPECT_EQ(link.PollDescriptor(), -1);
  EXPECT_EQ(link.Peek(), -1);
  ASSERT_TRUE(link.Activate());
  EXPECT_GE(link.PollDescriptor(), 0);
  EXPECT_EQ(link.Receive(), 'k');
  link.Deinitialise();
  EXPECT_EQ(link.PollDescriptor(), -1);
}

TEST(FdLink, ActivationNeedsAnOpenDescriptorUsableBothWays) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  int closed = dup(pipe_fds[0]);
  close(closed);
  struct Case {
    const char* what;
    int fd;
  } cases[] = {{"closed", closed}, {"read end only", pipe_fds[0]}, {"write end only", pipe_fds[1]}};
  for (const auto& c : cases) {
    FdLink link(c.fd);
    EXPECT_FALSE(link.Activate()) << c.what;
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(FdLink, ATransferProgramGetsTheDescriptorBothWays) {
  SocketPair pair;
  FdLink link(pair.door);
  EXPECT_EQ(link.ChildDescriptor(), pair.door);
  EXPECT_EQ(link.ChildInput(), pair.door);
  EXPECT_EQ(link.ChildOutput(), pair.door);
  StdioLink stdio;
  EXPECT_EQ(stdio.ChildInput(), 0);
  EXPECT_EQ(stdio.ChildOutput(), 1);
  EXPECT_EQ(stdio.ChildDescriptor(), 0);
}

// A stdio line on two pipes, as a BBS may connect it: the carrier is gone as
// soon as either direction is, found by the look at the line that follows
// each wait (the input closing also ends the wait).
TEST(DescriptorLink, OnAPipePairEitherDirectionClosingIsCarrierLoss) {
  for (bool close_input : {true, false}) {
    int to_door[2], from_door[2];
    ASSERT_EQ(pipe2(to_door, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(from_door, O_CLOEXEC), 0);
    {
      DescriptorLink link(to_door[0], from_door[1], true);
      ASSERT_TRUE(link.Activate());
      EXPECT_EQ(link.ChildInput(), to_door[0]);
      EXPECT_EQ(link.ChildOutput(), from_door[1]);
      link.WriteBlock("hello");
      char buf[8] = {};
      ASSERT_EQ(read(from_door[0], buf, sizeof buf), 5);
      EXPECT_STREQ(buf, "hello");
      EXPECT_TRUE(link.CarrierDetect());
      close(close_input ? to_door[1] : from_door[0]);
      if (close_input) {
        EXPECT_TRUE(LineWakes(link));
      }
      EXPECT_EQ(link.Peek(), -1);
      EXPECT_FALSE(link.CarrierDetect()) << (close_input ? "input" : "output") << " closed";
    }
    close(close_input ? from_door[0] : to_door[1]);
  }
}

}  // namespace
}  // namespace satchel::serial
