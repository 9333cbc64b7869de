// The abort key and the caller's unread input.
#include "terminal/caller_keys.h"

namespace satchel {

namespace {

constexpr int kCtrlK = 11;
constexpr int kSpace = 32;

}  // namespace

bool CheckAbortKey(Terminal& s) {
  int key = s.console.PollKey();
  if (key == platform::kNoKey && s.link.Peek() > 0) key = s.link.Receive();
  return key == kCtrlK || key == kSpace;
}

void DrainCallerInput(Terminal& s) {
  s.term.WorkText.clear();
  while (s.link.Peek() >= 0) s.term.WorkText += static_cast<char>(s.link.Receive());
}

}  // namespace satchel
