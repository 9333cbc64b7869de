// Child programs: command lines through the door's own interpreter, the
// swap runner's interface kept for its callers, and the sysop's shell.
#include "session/child_programs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "platform/captured_output.h"
#include "platform/command_words.h"
#include "serial/link.h"
#include "serial/signals.h"
#include "session/error_report.h"
#include "session/session_clock.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr int kShellRow = 3;
constexpr std::size_t kMaxProgramPath = 128;
constexpr std::size_t kMaxTail = 127;

// Hands the sysop's terminal to a child for as long as the object lives.
class ConsoleLoan {
 public:
  explicit ConsoleLoan(platform::LocalConsole& console) : console_(console) {
    if (!console_.headless()) console_.Suspend();
  }
  ~ConsoleLoan() {
    if (!console_.headless()) console_.Resume();
  }
  ConsoleLoan(const ConsoleLoan&) = delete;
  ConsoleLoan& operator=(const ConsoleLoan&) = delete;

 private:
  platform::LocalConsole& console_;
};

// Failures of a child's run, reported once the sysop's screen is the door's
// again.
struct ChildFailures {
  std::vector<Failure> list;
  void Report(Session& s) {
    for (const Failure& f : list) ReportFailure(s, f);
    list.clear();
  }
};

// What a child prints (an unpacker's warnings, a transfer program's
// messages) may carry names and bytes a caller sent: it goes into the
// error log, its control characters blanked there, and never straight to
// the sysop's terminal.
// A terminal reading the log as UTF-8 would act on C1 controls there
// (U+0080..U+009F, as an unpacker prints a member's name); the log blanks
// only the C0 ones.
void BlankUtf8C1(std::string& line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto lead = static_cast<unsigned char>(line[i]), next = static_cast<unsigned char>(line[i + 1]);
    if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) line.replace(i, 2, " ");
  }
}

class ChildOutput {
 public:
  int fd() const { return file_.fd(); }

  // Each line printed, after the command's first word; a flood is cut short.
  void Log(Session& s, std::string_view command) const {
    const std::string text = file_.Read(kMostKept);
    if (text.empty()) return;
    const std::vector<std::string> words = platform::SplitWords(command);
    const std::string who = words.empty() ? std::string("child") : words.front();
    int logged = 0, left = 0;
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(from, end - from);
      from = end + 1;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty()) continue;
      BlankUtf8C1(line);
      if (logged < kMostLines) {
        LogForSysop(s, who + ": " + line);
        ++logged;
      } else {
        ++left;
      }
    }
    if (left > 0) LogForSysop(s, who + ": (" + std::to_string(left) + " more lines)");
  }

 private:
  static constexpr std::size_t kMostKept = 16384;
  static constexpr int kMostLines = 20;
  platform::CapturedOutput file_;
};

platform::CommandContext ChildContext(Session& s, ChildRouting routing, const ChildOutput& output,
                                      ChildFailures& failures) {
  platform::CommandContext ctx;
  int terminal = s.console.TerminalDescriptor();
  if (routing == ChildRouting::CallerLine) {
    ctx.stdio = {s.link.ChildInput(), s.link.ChildOutput(), output.fd(), true};
  } else {
    ctx.stdio = {terminal, output.fd(), output.fd()};
  }
  // A hang-up or termination request ends whatever runs; a transfer also
  // ends when the caller's time is up.
  ctx.control.end_now = [&s, routing] {
    if (serial::HangupSignalled()) return true;
    if (routing != ChildRouting::CallerLine) return false;
    UpdateMinutes(s);
    return s.time.MinutesLeft <= 0;
  };
  ctx.report = [&s](std::string_view message) {
    platform::Screen& screen = s.console.screen();
    screen.SetAttr(s.term.LocalColour);
    screen.WriteText(std::string(message) + kCrLf);
  };
  ctx.failed = [&failures, routing](std::string_view operation, std::string_view subject, std::string_view cause) {
    // The transfer batch's Scroll lines name a DOS screen utility that a
    // Linux node is not expected to have.
    if (routing == ChildRouting::CallerLine && UpperAscii(subject) == "SCROLL") return;
    failures.list.push_back({std::string(operation), std::string(subject), std::string(cause)});
  };
  return ctx;
}

// The command of a "/C command" tail; false when the tail is not of that form.
bool CommandAfterSlashC(std::string_view tail, std::string& command) {
  std::size_t i = tail.find_first_not_of(' ');
  if (i == std::string_view::npos || tail.size() < i + 2 || tail[i] != '/' ||
      std::toupper(static_cast<unsigned char>(tail[i + 1])) != 'C')
    return false;
  std::string_view rest = tail.substr(i + 2);
  std::size_t start = rest.find_first_not_of(' ');
  command = start == std::string_view::npos ? std::string() : std::string(rest.substr(start));
  return true;
}

int RunSwapped(Session& s, std::string_view program, std::string_view tail, int& exit_code,
               const platform::CommandContext& ctx) {
  std::string path(program.substr(0, std::min(program.size(), kMaxProgramPath)));
  if (path.empty()) {
    exit_code = 255;
    return 2;
  }
  // Whatever COMSPEC names, "/C" lines go through the door's interpreter:
  // no shell ever sees text from a host file or a caller. They are not cut
  // to DOS's 127 characters: a cut command would run as a different one.
  std::string command;
  if (path == s.run.ComSpec && CommandAfterSlashC(tail, command)) {
    exit_code = platform::RunCommandLine(command, ctx);
    return 0;
  }
  std::string cut(tail.substr(0, std::min(tail.size(), kMaxTail)));
  std::vector<std::string> argv{path};
  for (std::string& word : platform::SplitWords(cut)) argv.push_back(std::move(word));
  int status = platform::SpawnAndWait(argv, ctx.stdio, ctx.control);
  if (status < 0) {
    exit_code = 2;
    return 3;
  }
  exit_code = status;
  return 0;
}

std::string ShellProgram(Session& s) {
  if (!s.run.ComSpec.empty()) return s.run.ComSpec;
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && *shell != '\0') return shell;
  return "/bin/sh";
}

}  // namespace

int RunChild(Session& s, std::string_view command, ChildRouting routing) {
  ChildFailures failures;
  const ChildOutput output;
  platform::CommandContext ctx = ChildContext(s, routing, output, failures);
  int status = 0;
  {
    ConsoleLoan loan(s.console);
    bool ran = false;
    if (s.config.UseSwapping) {
      int exit_code = 0;
      std::string tail = "/C " + std::string(command);
      ran = RunSwapped(s, s.run.ComSpec, tail, exit_code, ctx) == 0;
      status = exit_code;
    }
    if (!ran) status = platform::RunCommandLine(command, ctx);
  }
  output.Log(s, command);
  failures.Report(s);
  return status;
}

int SwapRunner(Session& s, std::string_view program, std::string_view tail, int& exit_code,
               std::string_view /*swap_file: a child runs beside the door, nothing is swapped*/) {
  ChildFailures failures;
  const ChildOutput output;
  platform::CommandContext ctx = ChildContext(s, ChildRouting::Console, output, failures);
  int result = 0;
  {
    ConsoleLoan loan(s.console);
    result = RunSwapped(s, program, tail, exit_code, ctx);
  }
  if (result == 3) failures.list.push_back({"running", std::string(program), "it could not be started"});
  failures.Report(s);
  output.Log(s, program);
  return result;
}

void SysopShell(Session& s) {
  platform::Screen& screen = s.console.screen();
  SavedScreen saved = SaveLocalScreen(s);
  PrintLine(s, TextColour::White, std::string(kCrLf) + s.config.SysopName + " has exited to dos.");
  int row = screen.row(), col = screen.col();
  screen.ClearRows(1, platform::Screen::kRows, kBrightWhite);
  screen.MoveCursor(kShellRow, 1);

  s.time.ShellStart = SecondsNow(s);
  {
    int terminal = s.console.TerminalDescriptor();
    ConsoleLoan loan(s.console);
    platform::SpawnAndWait({ShellProgram(s)}, {terminal, terminal, terminal});
  }
  RestoreLocalScreen(s, saved);
  screen.MoveCursor(row, col);
  CreditShellTime(s);

  PrintLine(s, TextColour::White, std::string(kCrLf) + "Thanks for waiting, " + s.caller.FirstName + kCr);
}

SavedScreen SaveLocalScreen(Session& s) {
  platform::Screen& screen = s.console.screen();
  return SavedScreen{screen.SaveCells(), screen.row(), screen.col(), s.run.ReportedFailures.size()};
}

void RestoreLocalScreen(Session& s, const SavedScreen& saved) {
  platform::Screen& screen = s.console.screen();
  screen.RestoreCells(saved.cells);
  screen.MoveCursor(saved.row, saved.col);
  const std::vector<std::string>& failures = s.run.ReportedFailures;
  for (std::size_t i = saved.failures; i < failures.size(); ++i) ShowFailure(s, failures[i]);
}

}  // namespace satchel
