// Choosing the sysop's console from SATCHEL_CONSOLE: a terminal drawn with
// ncurses, or none.
#include "platform/console_choice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/ncurses_console.h"

namespace satchel::platform {

namespace {

constexpr unsigned kTtyMajor = 5;  // /dev/tty is character device 5, 0

// The terminal device behind fd. A descriptor opened through /dev/tty
// reports /dev/tty itself; the kernel can tell which terminal it stands for.
bool TerminalDevice(int fd, dev_t* device) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  *device = st.st_rdev;
#ifdef TIOCGDEV
  unsigned int real = 0;
  if (major(st.st_rdev) == kTtyMajor && minor(st.st_rdev) == 0 && ioctl(fd, TIOCGDEV, &real) == 0) {
    *device = static_cast<dev_t>(real);
  }
#endif
  return true;
}

bool SameDevice(int a, int b) {
  dev_t da = 0, db = 0;
  return TerminalDevice(a, &da) && TerminalDevice(b, &db) && da == db;
}

// The sysop learns why the console stays dark, from stderr unless that is
// the caller's own line, and from the error log in the door's directory.
void Complain(int caller_fd, const std::string& message) {
  const int caller[] = {caller_fd};
  TellStderr(message, caller);
  RealClock clock;
  AppendErrorLog(clock, CurrentDirectoryAsDos(), message);
}

}  // namespace

namespace {

// The console's terminal, opened as the door opens it; -1 and why not.
int OpenConsoleDevice(const std::string& device, std::string* problem) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *problem = "cannot open console " + device + ": " + std::strerror(errno);
    return -1;
  }
  if (!isatty(fd)) {
    close(fd);
    *problem = "console " + device + " is not a terminal";
    return -1;
  }
  return fd;
}

}  // namespace

std::string ConsoleSettingProblem() {
  const char* env = std::getenv("SATCHEL_CONSOLE");
  const std::string choice = env && *env ? env : "auto";
  // auto falls back to no console without a word, as the door does.
  if (choice == "none" || choice == "auto") return {};
  std::string problem;
  const int fd = OpenConsoleDevice(choice, &problem);
  if (fd >= 0) close(fd);
  return problem;
}

std::unique_ptr<LocalConsole> OpenConsoleFromEnvironment(int caller_fd) {
  const char* env = std::getenv("SATCHEL_CONSOLE");
  std::string choice = env && *env ? env : "auto";
  if (choice == "none") return LocalConsole::Headless();

  bool automatic = choice == "auto";
  std::string device = automatic ? "/dev/tty" : choice;
  std::string problem;
  const int fd = OpenConsoleDevice(device, &problem);
  if (fd < 0) {
    if (!automatic) Complain(caller_fd, problem);
    return LocalConsole::Headless();
  }
  if (automatic && SameDevice(fd, caller_fd)) {
    // The controlling terminal is the caller's line: drawing there would
    // put the sysop's screen in front of the caller.
    close(fd);
    return LocalConsole::Headless();
  }
  std::string error;
  std::unique_ptr<LocalConsole> console = OpenNcursesConsole(fd, &error);
  if (!console) {
    if (!automatic) Complain(caller_fd, "console " + device + ": " + error);
    return LocalConsole::Headless();
  }
  return console;
}

}  // namespace satchel::platform
