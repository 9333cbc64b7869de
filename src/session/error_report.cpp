// Messages for the sysop and the stop of a door that could not start.
#include "session/error_report.h"

#include <array>
#include <string>

#include "platform/error_log.h"
#include "platform/files.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr std::uint8_t kBrightRed = 0x0C;

// The door's directory: HomeDirectory once start-up has taken it.
std::string ErrorLogDirectory(const Session& s) {
  return s.run.HomeDirectory.empty() ? platform::CurrentDirectoryAsDos() : s.run.HomeDirectory;
}

void TellCaller(Session& s) {
  if (s.term.LocalMode || !s.link.Activate() || !s.link.CarrierDetect()) return;
  // On a line of its own, whatever the door had sent before.
  s.link.WriteBlock(std::string(kCrLf) + kNotAvailableText + kCrLf);
  s.link.Flush();
  s.link.Deinitialise();
}

}  // namespace

void LogForSysop(Session& s, std::string_view message) {
  platform::AppendErrorLog(s.clock, ErrorLogDirectory(s), message);
}

int ReportStartupError(Session& s, std::string_view message, int status) {
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(kBrightRed);
  screen.WriteText("\r\nsatchel: " + std::string(message) + "\r\n");
  s.console.Refresh();
  s.console.Close();  // stderr may be the sysop's terminal the console drew on

  const std::array<int, 2> caller = {s.link.ChildInput(), s.link.ChildOutput()};
  platform::TellStderr(message, caller);
  LogForSysop(s, message);
  TellCaller(s);
  return status;
}

}  // namespace satchel
