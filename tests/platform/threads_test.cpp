// A helper thread is kept off its creator's processor, when there is
// another to be had.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace satchel::platform {
namespace {

cpu_set_t Affinity(pthread_t thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(thread, sizeof set, &set), 0);
  return set;
}

TEST(Threads, AHelperGetsTheCallersProcessorsButTheOneItIsOn) {
  const cpu_set_t original = Affinity(pthread_self());
  std::vector<int> usable;
  for (int cpu = 0; cpu < CPU_SETSIZE && usable.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &original)) usable.push_back(cpu);
  if (usable.size() < 2) GTEST_SKIP() << "one processor only";

  struct Case {
    const char* name;
    std::vector<int> caller;  // the processors the caller may use
    int helper_gets;          // how many of them the helper may use
  };
  for (const Case& c : {Case{"two", {usable[0], usable[1]}, 1}, Case{"one", {usable[0]}, 1}}) {
    SCOPED_TRACE(c.name);
    cpu_set_t caller;
    CPU_ZERO(&caller);
    for (int cpu : c.caller) CPU_SET(cpu, &caller);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof caller, &caller), 0);

    std::promise<void> go;
    std::thread helper([done = go.get_future()]() mutable { done.wait(); });
    KeepOffThisProcessor(helper);
    cpu_set_t got = Affinity(helper.native_handle());
    go.set_value();
    helper.join();

    EXPECT_EQ(CPU_COUNT(&got), c.helper_gets);
    cpu_set_t outside;
    CPU_AND(&outside, &got, &caller);
    EXPECT_TRUE(CPU_EQUAL(&outside, &got)) << "the helper may run where the caller may not";
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof original, &original), 0);
}

}  // namespace
}  // namespace satchel::platform
