// The door's error log and the sysop's stderr.
#include "platform/error_log.h"

#include <unistd.h>

#include "common/text.h"
#include "platform/files.h"

namespace satchel::platform {

namespace {

std::string Digits(int n, int width) {
  std::string t = std::to_string(n);
  const auto want = static_cast<std::size_t>(width);
  return t.size() < want ? std::string(want - t.size(), '0') + t : t;
}

bool StderrIsTheCallers(std::span<const int> caller_fds) {
  const std::optional<FileId> err = DescriptorFileId(STDERR_FILENO);
  if (!err) return true;  // nothing to write to
  for (int fd : caller_fds) {
    if (fd >= 0 && DescriptorFileId(fd) == err) return true;
  }
  return false;
}

}  // namespace

std::string ErrorLogLine(Clock& clock, std::string_view message) {
  const CalendarDate date = clock.Today();
  const TimeOfDay time = clock.Now();
  std::string line = Digits(date.year, 4) + "-" + Digits(date.month, 2) + "-" + Digits(date.day, 2) + " " +
                     FormatClock(time) + " ";
  for (char c : message) line += static_cast<unsigned char>(c) < ' ' || c == '\x7F' ? ' ' : c;
  return line;
}

bool AppendErrorLog(Clock& clock, std::string_view dir, std::string_view message) {
  // The door's paths join with a backslash, native ones too: the mapping
  // turns it into a slash.
  const std::string path = InDirectory(dir.empty() ? std::string_view(".") : dir, kErrorLogName);
  File log;
  if (!log.Open(path, File::Mode::Append)) return false;
  return log.Append(ErrorLogLine(clock, message) + "\r\n");
}

void TellStderr(std::string_view message, std::span<const int> caller_fds) {
  if (StderrIsTheCallers(caller_fds)) return;
  WriteAll(STDERR_FILENO, "satchel: " + std::string(message) + "\n");
}

}  // namespace satchel::platform
