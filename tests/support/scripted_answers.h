// A caller who answers each prompt in turn: the next answer goes on the line
// only once the door has sent a prompt and waits, so the abort-key checks
// between rows never see it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/door_fixture.h"

namespace satchel::testing {

struct AnsweringFixture : DoorFixture {
  // Answers left when the door stopped asking.
  std::shared_ptr<std::deque<std::string>> pending = std::make_shared<std::deque<std::string>>();

  AnsweringFixture() {
    s.term.AnsiCapable = 1;
    s.term.LocalMode = false;
  }

  static bool EndsWithPrompt(const std::string& sent) {
    auto ends = [&](std::string_view tail) {
      return sent.size() >= tail.size() && sent.compare(sent.size() - tail.size(), tail.size(), tail) == 0;
    };
    return ends("? ") || ends("(Enter) ");
  }

  void Answers(std::vector<std::string> answers) {
    pending->assign(answers.begin(), answers.end());
    auto fed_at = std::make_shared<std::size_t>(std::string::npos);
    auto queue = pending;
    console.on_poll = [this, queue, fed_at] {
      if (queue->empty() || !link.input.empty() || !EndsWithPrompt(link.sent)) return platform::kNoKey;
      if (*fed_at == link.sent.size()) return platform::kNoKey;  // this prompt has had its answer
      *fed_at = link.sent.size();
      link.Type(queue->front());
      queue->pop_front();
      return platform::kNoKey;
    };
  }

  // Occurrences of text in what the caller received.
  int Count(std::string_view text) const {
    int n = 0;
    for (std::size_t at = link.sent.find(text); at != std::string::npos; at = link.sent.find(text, at + 1)) ++n;
    return n;
  }
};

}  // namespace satchel::testing
