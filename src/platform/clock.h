// The door's one source of time, and its one way of waiting.
// The real clock reads the system time and blocks in poll(); the tests' fake
// clock moves forward instantly whenever the door waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
  // offset_seconds moves the time of day and the date, not the waits.
  explicit RealClock(long long offset_seconds = 0) : offset_seconds_(offset_seconds) {}
  TimeOfDay Now() override;
  CalendarDate Today() override;
  long long Milliseconds() override;
  void WaitSeconds(int seconds) override;
  bool WaitForInput(std::span<const int> fds, int max_ms) override;

 private:
  long long offset_seconds_;
};

// The seconds to add to the system time so that the clock reads `start`
// ("hh:mm:ss") now; nullopt when start is not such a time.
std::optional<long long> OffsetToStartAt(std::string_view start);

// "hh:mm:ss" of a time of day.
std::string FormatClock(TimeOfDay t);

}  // namespace satchel::platform
