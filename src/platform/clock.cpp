// The real clock.
#include "platform/clock.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace satchel::platform {

namespace {
std::tm LocalNow(long long offset_seconds) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

TimeOfDay RealClock::Now() {
  std::tm tm = LocalNow(offset_seconds_);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

CalendarDate RealClock::Today() {
  std::tm tm = LocalNow(offset_seconds_);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

long long RealClock::Milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::WaitSeconds(int seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

bool RealClock::WaitForInput(std::span<const int> fds, int max_ms) {
  std::vector<pollfd> pfds;
  for (int fd : fds)
    if (fd >= 0) pfds.push_back({fd, POLLIN, 0});
  // With no descriptor left this just waits out max_ms. A timeout and a failed poll, as when a
  // signal interrupts it, both return false.
  int n = ::poll(pfds.data(), pfds.size(), max_ms);
  return n > 0;
}

std::optional<long long> OffsetToStartAt(std::string_view start) {
  int hour = 0, minute = 0, second = 0;
  char end = 0;
  const std::string text(start);
  if (text.size() != 8 || std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3 ||
      hour > 23 || minute > 59 || second > 59 || text[2] != ':' || text[5] != ':')
    return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const std::tm now = LocalNow(0);
  return static_cast<long long>(TimeOfDay{hour, minute, second}.SecondOfDay()) -
         TimeOfDay{now.tm_hour, now.tm_min, now.tm_sec}.SecondOfDay();
}

std::string FormatClock(TimeOfDay t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

}  // namespace satchel::platform
