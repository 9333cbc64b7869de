// A door session started on the bench node in this process: the door's own
// start-up on the fake clock, the fake line and the headless console.
#pragma once

#include <memory>
#include <string>

#include "bench/bench.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/fake_link.h"
#include "session/session.h"

namespace satchel::bench {

struct BenchSession {
  // Runs StartUp as the host would start the door on the node; the work
  // directory is moved to work_dir (a native path), which is emptied.
  BenchSession(const NodePaths& node, const std::string& work_dir);

  platform::FakeClock clock;
  serial::FakeLink link;
  std::unique_ptr<platform::LocalConsole> console;
  Session s;
};

}  // namespace satchel::bench
