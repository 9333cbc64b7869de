// A child's stdin fed from a pseudo-terminal through a pipe, while the door
// waits for the child.
#pragma once

#include <sys/types.h>

#include <functional>

namespace satchel::platform {

// True when fd is the terminal end of a pseudo-terminal pair.
bool IsPseudoTerminal(int fd);

// Waits for pid, copying what arrives on from into feed (the write end of the
// child's stdin pipe) meanwhile; closes feed. With from and feed -1 it only
// waits. When end_now is given it is asked at least ten times a second, and
// once it says true the child's process group is ended (EndChildGroup).
// Returns waitpid's status word, or -1 when the wait failed.
int WaitFeedingInput(pid_t pid, int from, int feed, const std::function<bool()>& end_now = {});

// Ends the process group that pid leads: SIGTERM, then SIGKILL once pid has
// ended or two seconds have passed, so that nothing it started lives on.
// Returns pid's waitpid status word.
int EndChildGroup(pid_t pid);

}  // namespace satchel::platform
