// The input watcher's flag: up while input may wait, down only after the
// owner found nothing, never down while a byte sits unread.
#include "platform/input_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace satchel::platform {
namespace {

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    CloseWriter();
  }
  void CloseWriter() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
  void CloseReader() {
    if (read_end >= 0) close(read_end);
    read_end = -1;
  }
  void Send(char c) const { ASSERT_EQ(write(write_end, &c, 1), 1); }
  int Take() const {
    char c;
    return read(read_end, &c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
  }
};

bool Readable(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, wait_ms) == 1;
}

void WatchQuietly(InputWatcher& watcher, int fd, int hangup_fd = -1) {
  watcher.Watch(fd, hangup_fd);
  watcher.FoundNothing();
  ASSERT_TRUE(watcher.Quiet());
}

TEST(InputWatcher, TheFlagFollowsTheInputThroughManyQuietSpells) {
  Pipe pipe;
  InputWatcher watcher;
  watcher.Watch(pipe.read_end);
  EXPECT_FALSE(watcher.Quiet());  // nothing is known yet
  for (int i = 0; i < 2000; ++i) {
    watcher.FoundNothing();
    ASSERT_TRUE(watcher.Quiet()) << i;
    ASSERT_FALSE(Readable(watcher.Descriptor(), 0)) << i;  // a wait now waits
    pipe.Send(static_cast<char>(i));
    // A wait on the watcher's descriptor ends when the byte comes, and the
    // flag is up by then: a look after the wait reads it.
    ASSERT_TRUE(Readable(watcher.Descriptor(), 2000)) << i;
    ASSERT_FALSE(watcher.Quiet()) << i;
    ASSERT_EQ(pipe.Take(), static_cast<unsigned char>(i)) << i;
  }
}

TEST(InputWatcher, InputAlreadyWaitingWhenTheOwnerLooksAwayRaisesTheFlagAgain) {
  Pipe pipe;
  InputWatcher watcher;
  watcher.Watch(pipe.read_end);
  pipe.Send('k');  // arrived after the owner's read found nothing
  watcher.FoundNothing();
  EXPECT_TRUE(Readable(watcher.Descriptor(), 2000));
  EXPECT_FALSE(watcher.Quiet());
  // The flag stays up while the byte is unread, however long that takes.
  EXPECT_TRUE(Readable(watcher.Descriptor(), 50));
  EXPECT_FALSE(watcher.Quiet());
  EXPECT_EQ(pipe.Take(), 'k');
}

// The input's writer going away, and the reader of the other descriptor
// going away: a caller hanging up, seen from either side.
TEST(InputWatcher, AHangUpOnEitherDescriptorRaisesTheFlagButRoomToWriteDoesNot) {
  for (bool on_input : {true, false}) {
    Pipe input, output;
    InputWatcher watcher;
    WatchQuietly(watcher, input.read_end, output.write_end);
    EXPECT_FALSE(Readable(watcher.Descriptor(), 50)) << on_input;  // a writable pipe is no news
    if (on_input) input.CloseWriter();
    else output.CloseReader();
    EXPECT_TRUE(Readable(watcher.Descriptor(), 2000)) << on_input;
    EXPECT_FALSE(watcher.Quiet()) << on_input;
  }
}

TEST(InputWatcher, AfterStopEveryLookReadsAndWatchingCanStartAgain) {
  Pipe pipe;
  InputWatcher watcher;
  WatchQuietly(watcher, pipe.read_end);
  watcher.Stop();
  EXPECT_FALSE(watcher.Quiet());
  watcher.FoundNothing();  // nothing is watched: the flag must stay up
  EXPECT_FALSE(watcher.Quiet());

  WatchQuietly(watcher, pipe.read_end);
  pipe.Send('a');
  EXPECT_TRUE(Readable(watcher.Descriptor(), 2000));
  EXPECT_FALSE(watcher.Quiet());
}

TEST(InputWatcher, WithNothingWatchedTheFlagStaysUp) {
  InputWatcher watcher;
  watcher.FoundNothing();
  EXPECT_FALSE(watcher.Quiet());
}

}  // namespace
}  // namespace satchel::platform
