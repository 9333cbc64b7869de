// How a writer waits for a message base's lock, and the points of a write
// where a test may stop the door dead.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace satchel {

// The whole wait before a writer gives up: what the host and the other
// nodes expect of a writer that found the base locked.
inline constexpr long long kLockBudgetMs = 6000;
// The longest pause between two tries; the first are a millisecond or two.
inline constexpr int kLockRetryCapMs = 16;

// The pauses between tries at a held lock. The lock is held about as long
// as one piece of replies takes to write, so a writer tries again within a
// few milliseconds, each pause drawn at random so that writers that met at
// the lock do not meet there again; the pauses grow to kLockRetryCapMs and
// end when the budget is spent.
class LockRetry {
 public:
  explicit LockRetry(platform::Clock& clock);
  // Waits before the next try; false, without waiting, once the budget is
  // spent. The last pause ends exactly at the budget.
  bool Pause();

 private:
  platform::Clock& clock_;
  long long deadline_;
  int cap_ = 2;
  std::uint64_t state_;
};

// The write points of an import where SATCHEL_TEST_KILL_AT can stop the
// door (see README, test settings).
enum class WritePoint { BeforeBlocks, BeforeIndex, BeforeHeader };
// Kills the process with SIGKILL when the setting names this point and its
// count is reached; does nothing otherwise.
void ReachedWritePoint(WritePoint point);

}  // namespace satchel
