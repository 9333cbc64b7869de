// A door session started on the bench node in this process: the door's own
// start-up on the fake clock, a caller's line on a real pty, and the
// headless console.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/descriptor_link.h"
#include "session/session.h"
#include "support/fake_clock.h"
#include "support/pty_caller.h"

namespace satchel::bench {

// The caller's line of an in-process row. Every look for a waiting key goes
// to a real terminal, so it costs what it costs the door on a caller's line.
// What the door sends is counted and dropped, as a line hands it on: nobody
// reads the caller's end, and a transcript (about a megabyte in an import)
// would be a cost no real line has.
class BenchLine final : private test::PtyCaller, public serial::DescriptorLink {
 public:
  // The pty pair is made first, as the first base; the door's line reads
  // its terminal end.
  BenchLine() : DescriptorLink(DoorEnd(), DoorEnd()) {}
  long long sent_bytes = 0;

  void WriteBlock(std::string_view bytes) override { sent_bytes += static_cast<long long>(bytes.size()); }
  void Flush() override {}

 private:
  int DoorEnd() const {
    if (!ok()) throw std::runtime_error("no pty for the caller's line");
    return slave_fd();
  }
};

struct BenchSession {
  // Runs StartUp as the host would start the door on the node; the work
  // directory is moved to work_dir (a native path), which is emptied.
  BenchSession(const NodePaths& node, const std::string& work_dir);

  platform::FakeClock clock;
  BenchLine link;
  std::unique_ptr<platform::LocalConsole> console;
  Session s;
};

}  // namespace satchel::bench
