// A door session started on the bench node in this process: the door's own
// start-up on the fake clock, a line that only counts what it is sent, and
// the headless console.
#pragma once

#include <memory>
#include <string>

#include "bench/bench.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/no_link.h"
#include "session/session.h"

namespace satchel::bench {

// The caller's line of an in-process row. What the door sends is counted
// and dropped, as a line hands it on: the test line keeps a transcript of
// everything, and its growth (about a megabyte in an import) is a cost no
// real line has.
class CountingLink final : public serial::NoLink {
 public:
  long long sent_bytes = 0;

  bool Activate() override { return true; }
  bool CarrierDetect() override { return true; }
  void WriteBlock(std::string_view bytes) override { sent_bytes += static_cast<long long>(bytes.size()); }
};

struct BenchSession {
  // Runs StartUp as the host would start the door on the node; the work
  // directory is moved to work_dir (a native path), which is emptied.
  BenchSession(const NodePaths& node, const std::string& work_dir);

  platform::FakeClock clock;
  CountingLink link;
  std::unique_ptr<platform::LocalConsole> console;
  Session s;
};

}  // namespace satchel::bench
