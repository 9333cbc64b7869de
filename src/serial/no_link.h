// The line that could not be opened: no driver, and every operation a no-op.
#pragma once

#include "serial/link.h"

namespace satchel::serial {

class NoLink : public Link {
 public:
  bool Activate() override { return false; }
  void PurgeOutput() override {}
  void PurgeInput() override {}
  void SetFlowControl(bool) override {}
  void SetRate(long) override {}
  void SetDtr(bool) override {}
  bool CarrierDetect() override { return false; }
  void WriteBlock(std::string_view) override {}
  void Flush() override {}
  int Peek() override { return -1; }
  int Receive() override { return -1; }
  void Deinitialise() override {}
  int ChildDescriptor() const override { return -1; }
  int PollDescriptor() const override { return -1; }
};

}  // namespace satchel::serial
