// An unnamed scratch file that takes a child's output, read back once the
// child has ended.
#pragma once

#include <cstddef>
#include <string>

namespace satchel::platform {

class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // The descriptor to hand the child; -1 when no file could be made, and the
  // child's output then goes nowhere.
  int fd() const { return fd_; }
  // The first `most` bytes written to it.
  std::string Read(std::size_t most) const;

 private:
  int fd_ = -1;
};

}  // namespace satchel::platform
