// Real and fake clocks.
#include "platform/clock.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace satchel::platform {

namespace {
// Takes the date and time of day from the system's local time, while spacing and waiting rely on a
// steady clock, sleep and poll.
std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

TimeOfDay RealClock::Now() {
  std::tm tm = LocalNow();
  return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

CalendarDate RealClock::Today() {
  std::tm tm = LocalNow();
  // struct tm counts years from 1900 and months from 0.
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

std::string FormatClock(TimeOfDay t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

}  // namespace satchel::platform
