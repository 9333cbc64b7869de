// A door session on the fake clock, the fake line and a console whose
// keyboard a test can script pass by pass.
#pragma once

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/fake_link.h"
#include "session/session.h"

namespace satchel::testing {

// Headless like the real one, but each keyboard poll first asks the test.
class ScriptedConsole : public platform::LocalConsole {
 public:
  std::function<int()> on_poll;  // a key, or kNoKey to fall back to pushed keys
  int refreshes = 0;
  int polls = 0;

  int PollKey() override {
    ++polls;
    if (on_poll) {
      int key = on_poll();
      if (key != platform::kNoKey) return key;
    }
    return LocalConsole::PollKey();
  }
  void Refresh() override { ++refreshes; }
};

inline std::string Esc(std::string_view rest) { return "\x1B" + std::string(rest); }

struct DoorFixture {
  platform::FakeClock clock;
  serial::FakeLink link;
  ScriptedConsole console;
  Session s{clock, link, console};

  DoorFixture() {
    s.caller.MinutesAllowed = 600;
    s.time.DoorStartTime = "12:00:00";
    s.caller.FirstName = "JOHN";
  }

  // The i-th keyboard poll puts the i-th chunk on the caller's line, so a
  // chunk arrives as one burst within one waiting pass.
  void FeedLine(std::vector<std::string> chunks) {
    auto queue = std::make_shared<std::deque<std::string>>(chunks.begin(), chunks.end());
    console.on_poll = [this, queue] {
      if (!queue->empty() && link.input.empty()) {
        link.Type(queue->front());
        queue->pop_front();
      }
      return platform::kNoKey;
    };
  }

  std::string Row(int row) { return console.screen().RowText(row); }
};

// A scratch directory removed with the test.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("satchel-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in((path_ / name).string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace satchel::testing
