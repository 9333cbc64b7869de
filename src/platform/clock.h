// The door's one source of time, and its one way of waiting.
// The real clock reads the system time and blocks in poll(); the fake clock
// is set by tests and moves forward instantly whenever the door waits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace satchel::platform {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
  std::int32_t SecondOfDay() const { return hour * 3600 + minute * 60 + second; }
};

struct CalendarDate {
  int year = 1991, month = 7, day = 29;  // four-digit year
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  virtual CalendarDate Today() = 0;
  // Milliseconds from a fixed start, never going back: for spacing out
  // looks that are cheap to skip, not for the time of day.
  virtual long long Milliseconds() = 0;
  // The "wait N seconds" steps of the door.
  virtual void WaitSeconds(int seconds) = 0;
  // Blocks until one of the descriptors is readable or max_ms has passed.
  // Returns true when a descriptor became readable. The fake clock advances
  // by max_ms instead of blocking.
  virtual bool WaitForInput(std::span<const int> fds, int max_ms) = 0;
};

class RealClock final : public Clock {
 public:
  TimeOfDay Now() override;
  CalendarDate Today() override;
  long long Milliseconds() override;
  void WaitSeconds(int seconds) override;
  bool WaitForInput(std::span<const int> fds, int max_ms) override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(TimeOfDay start = {12, 0, 0}, CalendarDate today = {2026, 12, 22})
      : millis_(start.SecondOfDay() * 1000LL), today_(today) {}
  TimeOfDay Now() override;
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

// "hh:mm:ss" of a time of day.
std::string FormatClock(TimeOfDay t);

}  // namespace satchel::platform
