// What every console does alike: closing and the screen dump; and the
// console that draws nothing.
#include "platform/local_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace satchel::platform {

namespace {

class HeadlessConsole final : public LocalConsole {};

void WriteDumpFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, text);
  close(fd);
}

}  // namespace

std::unique_ptr<LocalConsole> LocalConsole::Headless() {
  return std::make_unique<HeadlessConsole>();
}

void LocalConsole::Close() {
  if (closed_) return;
  closed_ = true;
  const char* dump = std::getenv("SATCHEL_SCREEN_DUMP");
  if (dump && *dump) WriteDumpFile(dump, screen_.Dump());
}

}  // namespace satchel::platform
