// Shared pieces of the host tests: a scratch directory that stands for
// drive C, and a session on the fake clock, line and headless console.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mkbbs/sim_files.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/fake_link.h"
#include "session/session.h"

namespace satchel::testing {

class HostScratch {
 public:
  HostScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "satchel-host-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~HostScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  HostScratch(const HostScratch&) = delete;
  HostScratch& operator=(const HostScratch&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  std::string Write(const std::string& rel, std::string_view bytes) const {
    hostsim::WriteBytes(*this / rel, bytes);
    return *this / rel;
  }
  Bytes Read(const std::string& rel) const { return hostsim::ReadBytes(*this / rel).value_or(""); }

 private:
  std::string path_;
};

// Maps a drive letter for the length of a scope.
class DriveMapping {
 public:
  DriveMapping(const std::string& dir) {
    if (const char* old = std::getenv("SATCHEL_DRIVE_C")) old_ = old, had_ = true;
    ::setenv("SATCHEL_DRIVE_C", dir.c_str(), 1);
  }
  ~DriveMapping() {
    if (had_) ::setenv("SATCHEL_DRIVE_C", old_.c_str(), 1);
    else ::unsetenv("SATCHEL_DRIVE_C");
  }

 private:
  std::string old_;
  bool had_ = false;
};

struct HostSession {
  platform::FakeClock clock;
  serial::FakeLink link;
  std::unique_ptr<platform::LocalConsole> console = platform::LocalConsole::Headless();
  Session s{clock, link, *console};
};

}  // namespace satchel::testing
