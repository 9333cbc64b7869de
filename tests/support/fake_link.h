// A caller's line for tests: bytes to receive are queued, bytes sent are kept.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "serial/link.h"

namespace satchel::serial {

class FakeLink final : public Link {
 public:
  bool present = true;   // what Activate() answers
  bool carrier = true;
  std::string sent;      // everything written, in order
  std::string log;       // operations other than writes, for sequence tests
  std::deque<char> input;
  // Runs after each write: a test drops the carrier here as a write into a
  // dead line would.
  std::function<void()> on_write;

  void Type(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
  std::string TakeSent() { std::string s; s.swap(sent); return s; }

  bool Activate() override { log += "activate;"; return present; }
  void PurgeOutput() override { log += "purge-out;"; }
  void PurgeInput() override { log += "purge-in;"; input.clear(); }
  void SetFlowControl(bool on) override { log += on ? "flow-on;" : "flow-off;"; }
  void SetRate(long bps) override { log += "rate " + std::to_string(bps) + ";"; }
  void SetDtr(bool raised) override { log += raised ? "dtr-up;" : "dtr-down;"; }
  bool CarrierDetect() override { return carrier; }
  void WriteBlock(std::string_view bytes) override {
    sent.append(bytes);
    if (on_write) on_write();
  }
  void Flush() override {}
  int Peek() override { return input.empty() ? -1 : static_cast<unsigned char>(input.front()); }
  int Receive() override {
    if (input.empty()) return -1;
    int c = static_cast<unsigned char>(input.front());
    input.pop_front();
    return c;
  }
  void Deinitialise() override { log += "deinit;"; }
  int ChildDescriptor() const override { return -1; }
  int PollDescriptor() const override { return -1; }
};

}  // namespace satchel::serial
