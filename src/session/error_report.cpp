// Messages for the sysop and the stop of a door that could not start.
#include "session/error_report.h"

#include <array>
#include <cstring>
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

std::string CauseOf(int error) { return std::strerror(error); }

std::string FailureText(const Failure& f) {
  std::string text = f.operation;
  if (!f.subject.empty()) text += (text.empty() ? "" : " ") + f.subject;
  return text + ": " + f.cause;
}

std::string FailurePath(const platform::FileFailure& f) {
  if (f.native.empty() || f.native == f.path) return f.path;
  return f.path + " (" + f.native + ")";
}

void ShowFailure(Session& s, std::string_view text) {
  platform::Screen& screen = s.console.screen();
  const std::uint8_t attr = screen.attr();
  // On a line of its own, whatever the caller's screen had reached.
  if (screen.col() > 1) screen.WriteText(kCrLf);
  screen.SetAttr(kBrightRed);
  screen.WriteText("satchel: " + std::string(text) + kCrLf);
  screen.SetAttr(attr);
  s.console.Refresh();
}

void ReportFailure(Session& s, const Failure& failure) {
  const std::string text = FailureText(failure);
  ShowFailure(s, text);
  s.run.ReportedFailures.push_back(text);
  LogForSysop(s, text);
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
