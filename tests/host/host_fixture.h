// Shared pieces of the host tests: a scratch directory that stands for
// drive C, and a session on the fake clock, line and headless console.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "session/session.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel::testing {

// Maps drive C to a directory for the length of a scope.
struct DriveMapping : ScopedEnv {
  explicit DriveMapping(const std::string& dir) : ScopedEnv("SATCHEL_DRIVE_C", dir) {}
};

struct HostSession {
  platform::FakeClock clock;
  serial::FakeLink link;
  std::unique_ptr<platform::LocalConsole> console = platform::LocalConsole::Headless();
  Session s{clock, link, *console};
};

}  // namespace satchel::testing
