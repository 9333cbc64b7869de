// Processor affinity through the Linux scheduler calls.
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

namespace satchel::platform {

void KeepOffThisProcessor(std::thread& thread) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0) return;
  const int here = sched_getcpu();
  // The count is checked before the caller's processor is cleared, since clearing the only one
  // would leave an empty mask; with {2, 5} allowed and the caller on 2, {5} remains.
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(here, &allowed);
  (void)pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

}  // namespace satchel::platform
