// A headless console whose keyboard a test fills, and which counts its beeps.
#pragma once

#include <deque>

#include "platform/local_console.h"

namespace satchel::testing {

class FakeConsole : public platform::LocalConsole {
 public:
  // Keys that PollKey returns, in order.
  void PushKey(int key) { pushed_.push_back(key); }
  int beeps() const { return beeps_; }

  int PollKey() override {
    if (pushed_.empty()) return platform::kNoKey;
    const int key = pushed_.front();
    pushed_.pop_front();
    return key;
  }
  void Beep() override { ++beeps_; }

 private:
  std::deque<int> pushed_;
  int beeps_ = 0;
};

}  // namespace satchel::testing
