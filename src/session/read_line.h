// ReadLine: the one way the door reads an answer from either keyboard, and
// the chat, which is line input both ways; it stands for read_line.cpp and
// chat.cpp.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

// What a prompt takes as its answer and how the answer is shown.
struct Prompt {
  int length = 72;          // the longest answer; a longer one rings the bell
  bool upper_case = false;  // the answer in upper case
  bool hot_key = false;     // one key answers, without Enter
  std::string valid_keys{};  // the keys that answer a hot-key prompt
  bool quiet = false;       // the answer is neither echoed nor ended with a line end
};

struct Answer {
  std::string text;
  int key = -1;  // code of the first character, -1 when empty
};

// When the session is ending nothing is read and the answer is empty; an
// answer cut short by the end comes back as far as it was typed.
Answer ReadLine(Session& s, const Prompt& prompt = {});

// Sysop and caller type to each other until the sysop presses Esc or the
// session ends.
void Chat(Session& s);

}  // namespace satchel
