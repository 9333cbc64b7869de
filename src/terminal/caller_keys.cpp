// The abort key and the caller's unread input.
#include "terminal/caller_keys.h"

namespace satchel {

namespace {

constexpr int kCtrlK = 11;
constexpr int kSpace = 32;
// A key is felt at once by the caller at this spacing, and the export's
// look after every message costs no system call in between.
constexpr long long kAbortLookMs = 100;

}  // namespace

bool CheckAbortKey(Terminal& s) {
  const long long now = s.clock.Milliseconds();
  if (s.term.AbortKeyLookedMs && now - *s.term.AbortKeyLookedMs < kAbortLookMs) return false;
  s.term.AbortKeyLookedMs = now;
  int key = s.console.PollKey();
  if (key == platform::kNoKey && s.link.Peek() > 0) key = s.link.Receive();
  return key == kCtrlK || key == kSpace;
}

std::string DrainCallerInput(Terminal& s) {
  std::string read;
  while (s.link.Peek() >= 0) read += static_cast<char>(s.link.Receive());
  return read;
}

}  // namespace satchel
