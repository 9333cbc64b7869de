// Where the door's helper threads run.
#pragma once

#include <thread>

namespace satchel::platform {

// Lets thread run on every processor the calling thread may use but the one
// it is on now. A new thread starts on its creator's processor and shares
// it until the scheduler moves one of them, which can take milliseconds;
// nothing changes when the caller may use only one processor or the
// system refuses.
void KeepOffThisProcessor(std::thread& thread);

}  // namespace satchel::platform
