// A door on the fake clock and line, started on a sample node written into
// a scratch drive C, so start-up and logoff meet the host's real files.
#pragma once

#include <cstdlib>
#include <string>

#include "mkbbs/sample_node.h"
#include "platform/files.h"
#include "session/startup.h"
#include "support/door_fixture.h"
#include "support/file_bytes.h"

namespace satchel::testing {

inline std::string ConfigCommandLine() { return std::string(sample::kConfigPath); }

struct NodeFixture : DoorFixture {
  ScratchDir drive;
  std::string root = drive.path();

  explicit NodeFixture(sample::SampleOptions options = {}) {
    platform::CalendarDate today = clock.Today();
    options.Year = today.year;
    options.Month = today.month;
    options.Day = today.day;
    sample::WriteSampleNode(root, options);
    ::setenv("SATCHEL_DRIVE_C", root.c_str(), 1);
    ::unsetenv("COMSPEC");
    ::unsetenv("DSZLOG");
  }
  ~NodeFixture() { ::unsetenv("SATCHEL_DRIVE_C"); }

  std::string Native(const std::string& dos_path) const {
    return platform::NativePath(dos_path);  // the file as the door finds it
  }
  std::string DoorInfoPath() const { return Native(std::string(sample::kNodeDir) + "\\PCBOARD.SYS"); }
  std::string DoorUserPath() const { return Native(std::string(sample::kNodeDir) + "\\USERS.SYS"); }
  std::string CallerLogPath() const { return Native(sample::kCallerLog); }

  void Start() {
    StartUp(s, ConfigCommandLine());
    // Start-up takes the current directory; the error log stays the test's.
    s.run.HomeDirectory = home.path();
    link.TakeSent();
  }
};

}  // namespace satchel::testing
