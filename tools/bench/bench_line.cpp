// The bench's caller line: a pty pair of its own, nobody at the caller's end.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

#include "bench/bench_session.h"

namespace satchel::bench {

PtyEnds::PtyEnds() {
  caller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* name = caller >= 0 && grantpt(caller) == 0 && unlockpt(caller) == 0 ? ptsname(caller) : nullptr;
  if (name) door = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (door < 0) {
    if (caller >= 0) close(caller);
    throw std::runtime_error("no pty for the caller's line");
  }
}

PtyEnds::~PtyEnds() {
  close(door);
  close(caller);
}

}  // namespace satchel::bench
