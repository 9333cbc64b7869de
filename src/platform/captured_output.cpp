// The scratch file of a child's output: unnamed from the start where the
// file system allows, else unlinked at once.
#include "platform/captured_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace satchel::platform {

CapturedOutput::CapturedOutput() {
  fd_ = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::string name = std::string(P_tmpdir) + "/satchel-child-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
}

CapturedOutput::~CapturedOutput() {
  if (fd_ >= 0) ::close(fd_);
}

std::string CapturedOutput::Read(std::size_t most) const {
  if (fd_ < 0) return {};
  std::string text(most, '\0');
  const ssize_t n = ::pread(fd_, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

}  // namespace satchel::platform
