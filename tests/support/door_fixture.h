// A door session on the fake clock, the fake line and a console whose
// keyboard a test can script pass by pass.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "session/session.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_link.h"
#include "support/scratch_dir.h"

namespace satchel::testing {

// Headless like the real one, but each keyboard poll first asks the test.
class ScriptedConsole : public FakeConsole {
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
    return FakeConsole::PollKey();
  }
  void Refresh() override { ++refreshes; }
};

inline std::string Esc(std::string_view rest) { return "\x1B" + std::string(rest); }

struct DoorFixture {
  platform::FakeClock clock;
  serial::FakeLink link;
  ScriptedConsole console;
  Session s{clock, link, console};
  // The door's directory, where its error log goes: never the test's own.
  ScratchDir home{"satchel-home"};

  DoorFixture() {
    s.run.HomeDirectory = home.path();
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

}  // namespace satchel::testing
