// Choosing the sysop's console from SATCHEL_CONSOLE, and what every console
// does alike: pushed keys, closing, the screen dump.
#include "platform/local_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ncurses_console.h"

namespace satchel::platform {

namespace {

class HeadlessConsole final : public LocalConsole {};

bool SameDevice(int a, int b) {
  struct stat sa {}, sb {};
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (!S_ISCHR(sa.st_mode) || !S_ISCHR(sb.st_mode)) return false;
  return sa.st_rdev == sb.st_rdev;
}

// stderr may be the caller's own line; a console complaint must not go there.
void Complain(int caller_fd, const std::string& message) {
  if (!isatty(STDERR_FILENO) || SameDevice(STDERR_FILENO, caller_fd)) return;
  std::string line = "satchel: " + message + "\n";
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

void WriteDumpFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

std::unique_ptr<LocalConsole> LocalConsole::Headless() {
  return std::make_unique<HeadlessConsole>();
}

std::unique_ptr<LocalConsole> LocalConsole::OpenFromEnvironment(int caller_fd) {
  const char* env = std::getenv("SATCHEL_CONSOLE");
  std::string choice = env && *env ? env : "auto";
  if (choice == "none") return Headless();

  bool automatic = choice == "auto";
  std::string device = automatic ? "/dev/tty" : choice;
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (!automatic) Complain(caller_fd, "cannot open console " + device + ": " + std::strerror(errno));
    return Headless();
  }
  if (!isatty(fd)) {
    close(fd);
    if (!automatic) Complain(caller_fd, "console " + device + " is not a terminal");
    return Headless();
  }
  if (automatic && SameDevice(fd, caller_fd)) {
    // The controlling terminal is the caller's line: drawing there would
    // put the sysop's screen in front of the caller.
    close(fd);
    return Headless();
  }
  std::string error;
  std::unique_ptr<LocalConsole> console = OpenNcursesConsole(fd, &error);
  if (!console) {
    if (!automatic) Complain(caller_fd, "console " + device + ": " + error);
    return Headless();
  }
  return console;
}

int LocalConsole::PollKey() {
  if (pushed_.empty()) return kNoKey;
  int key = pushed_.front();
  pushed_.pop_front();
  return key;
}

void LocalConsole::Close() {
  if (closed_) return;
  closed_ = true;
  const char* dump = std::getenv("SATCHEL_SCREEN_DUMP");
  if (dump && *dump) WriteDumpFile(dump, screen_.Dump());
}

}  // namespace satchel::platform
