// A clock for tests: it stands still until a wait or Advance moves it, so
// a three-minute timeout takes no time.
#pragma once

#include <span>

#include "platform/clock.h"

namespace satchel::platform {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimeOfDay start = {12, 0, 0}, CalendarDate today = {2026, 12, 22})
      : millis_(start.SecondOfDay() * 1000LL), today_(today) {}
  TimeOfDay Now() override {
    long long s = millis_ / 1000;
    return {static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60), static_cast<int>(s % 60)};
  }
  CalendarDate Today() override { return today_; }
  // Every wait and Advance, but neither Set nor midnight, moves it.
  long long Milliseconds() override { return waited_ms_; }
  void WaitSeconds(int seconds) override { Advance(seconds * 1000LL); }
  bool WaitForInput(std::span<const int>, int max_ms) override {
    Advance(max_ms);
    return false;
  }

  void Set(TimeOfDay t) { millis_ = t.SecondOfDay() * 1000LL; }
  void SetDate(CalendarDate d) { today_ = d; }
  // Moves forward, wrapping at midnight (the date does not change: the door
  // only ever looks at the time of day once started).
  void Advance(long long ms) {
    waited_ms_ += ms;
    millis_ = (millis_ + ms) % (86400LL * 1000);
  }
  long long waited_ms() const { return waited_ms_; }

 private:
  long long millis_;
  CalendarDate today_;
  long long waited_ms_ = 0;
};

}  // namespace satchel::platform
