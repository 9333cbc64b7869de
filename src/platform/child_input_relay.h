// A child's stdin fed from a pseudo-terminal through a pipe, while the door
// waits for the child.
#pragma once

#include <sys/types.h>

namespace satchel::platform {

// True when fd is the terminal end of a pseudo-terminal pair.
bool IsPseudoTerminal(int fd);

// Waits for pid, copying what arrives on from into feed (the write end of the
// child's stdin pipe) meanwhile; closes feed. Returns waitpid's status word,
// or -1 when the wait failed.
int WaitFeedingInput(pid_t pid, int from, int feed);

}  // namespace satchel::platform
