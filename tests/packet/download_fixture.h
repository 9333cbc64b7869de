// The D command on the sample node, shared by the download tests: a door
// whose caller answers each prompt once it has been shown, and the sample's
// new-mail counts.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/main_loop.h"
#include "packet/download.h"
#include "session/spine_fixture.h"

namespace satchel::testing {

namespace fs = std::filesystem;

// What the caller saw, colours taken out.
inline std::string StripAnsi(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

struct Answer {
  std::string prompt;  // answered once this has been shown
  std::string keys;
  bool hang_up = false;  // the caller drops the line instead
};

// A door on the sample node whose caller answers prompts as they appear,
// so the abort-key check of the scan never eats an answer typed too early.
struct DownloadFixture : NodeFixture {
  explicit DownloadFixture(sample::SampleOptions options = {}) : NodeFixture(options) {
    Start();
    // The sample's ZMODEM driver needs a real caller; here it is a stand-in.
    s.packet.ProtocolList[static_cast<std::size_t>(s.packet.ProtocolChoice)].send = "true";
  }

  void Answers(std::vector<Answer> answers) {
    auto queue = std::make_shared<std::deque<Answer>>(answers.begin(), answers.end());
    pending_ = queue;
    auto mark = std::make_shared<std::size_t>(0);
    auto keys = std::make_shared<std::deque<int>>();
    console.on_poll = [this, queue, mark, keys]() -> int {
      if (!keys->empty()) {
        int k = keys->front();
        keys->pop_front();
        return k;
      }
      if (queue->empty() || !link.input.empty()) return platform::kNoKey;
      const Answer& next = queue->front();
      if (s.term.LocalMode) {
        // The screen dump drops trailing blanks.
        const std::string shown = next.prompt.substr(0, next.prompt.find_last_not_of(' ') + 1);
        if (console.screen().Dump().find(shown) == std::string::npos) return platform::kNoKey;
        for (char c : next.keys) keys->push_back(static_cast<unsigned char>(c));
      } else {
        const std::string seen = StripAnsi(link.sent);
        std::size_t at = seen.find(next.prompt, *mark);
        if (at == std::string::npos) return platform::kNoKey;
        *mark = at + next.prompt.size();
        if (next.hang_up) link.carrier = false;
        else link.Type(next.keys);
      }
      queue->pop_front();
      return platform::kNoKey;
    };
  }

  // The download, every answer taken and the session still going.
  void Run() {
    DownloadPacket(s);
    ExpectAllAnswered();
  }
  // The D command as the main loop gives it, with what follows the download.
  void RunCommand() {
    DispatchCommand(s, 'D');
    ExpectAllAnswered();
  }
  void ExpectAllAnswered() {
    if (pending_ && !pending_->empty()) ADD_FAILURE() << "never asked: " << pending_->front().prompt << "\n" << Seen();
    EXPECT_FALSE(s.run.SessionEnding);
  }

  std::string Seen() const { return StripAnsi(link.sent); }
  std::int32_t Pointer(int conference) const {
    return s.host.ConfLastRead[static_cast<std::size_t>(conference) + 1];
  }
  std::string Work(const std::string& name) const {
    return Native(std::string(sample::kWorkDir) + "\\" + name);
  }
  bool InWork(const std::string& name) const { return fs::exists(Work(name)); }

 private:
  std::shared_ptr<std::deque<Answer>> pending_;
};

// The sample's new mail for the caller (settings: mail to ALL on, own
// messages off): Main Board 151-200 less the private one to another user,
// the caller's own one and the removed one; all of 31-40 and 141-160.
inline constexpr int kMainCaptured = 47, kMainPersonal = 5, kRegisteredCaptured = 10, kProgCaptured = 20;
inline constexpr int kTotalCaptured = kMainCaptured + kRegisteredCaptured + kProgCaptured;

inline const std::vector<Answer> kTakeIt = {{"Do you want to download this packet? ", "Y\r"},
                                            {"(ENTER)=being transfer? ", "\r"},
                                            {"Re-send file (N, y)? ", "N\r"}};

}  // namespace satchel::testing
