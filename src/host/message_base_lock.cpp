// make bench rows 8 and 9 (doors importing into one base at once): the
// pauses of a writer that found the base locked.
#include "host/message_base_lock.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace satchel {

LockRetry::LockRetry(platform::Clock& clock)
    : clock_(clock),
      deadline_(clock.Milliseconds() + kLockBudgetMs),
      state_((static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(clock.Milliseconds()) ^
             reinterpret_cast<std::uintptr_t>(this)) {
  if (state_ == 0) state_ = 0x9E3779B97F4A7C15ULL;
}

bool LockRetry::Pause() {
  const long long left = deadline_ - clock_.Milliseconds();
  if (left <= 0) return false;
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  // 1..cap milliseconds, the cap doubling up to its limit.
  const int pause = 1 + static_cast<int>(state_ % static_cast<std::uint64_t>(cap_));
  cap_ = std::min(cap_ * 2, kLockRetryCapMs);
  clock_.WaitForInput({}, static_cast<int>(std::min<long long>(pause, left)));
  return true;
}

namespace {

struct KillSetting {
  bool set = false;
  WritePoint point = WritePoint::BeforeBlocks;
  long count = 1;
};

// "blocks:N", "index:N" or "header:N": the Nth time the import reaches the
// point (N from 1, 1 when left out).
KillSetting ReadKillSetting() {
  KillSetting k;
  const char* value = std::getenv("SATCHEL_TEST_KILL_AT");
  if (value == nullptr) return k;
  const std::string_view text(value);
  const std::string_view name = text.substr(0, text.find(':'));
  if (name == "blocks") k.point = WritePoint::BeforeBlocks;
  else if (name == "index") k.point = WritePoint::BeforeIndex;
  else if (name == "header") k.point = WritePoint::BeforeHeader;
  else return k;
  if (name.size() < text.size()) k.count = std::max(1L, std::strtol(value + name.size() + 1, nullptr, 10));
  k.set = true;
  return k;
}

}  // namespace

void ReachedWritePoint(WritePoint point) {
  static KillSetting setting = ReadKillSetting();
  if (!setting.set || setting.point != point) return;
  if (--setting.count == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace satchel
