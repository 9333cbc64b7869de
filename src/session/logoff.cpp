// Logoff, the single way out: the caller's data and the host's files are
// written, then the caller goes back to the BBS or is hung up on.
#include "session/logoff.h"

#include <optional>
#include <string>

#include "common/bytes.h"
#include "common/text.h"
#include "formats/door_info_file.h"
#include "platform/files.h"
#include "serial/fossil.h"
#include "session/display_file.h"
#include "session/door_info.h"
#include "session/door_user.h"
#include "session/error_report.h"
#include "session/session_clock.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr int kLogText = 62;  // a caller-log line: 62 characters and CR LF

void HangUp(Session& s) {
  s.link.SetDtr(true);
  s.clock.WaitSeconds(1);
  s.link.PurgeOutput();
  s.link.PurgeInput();
  s.clock.WaitSeconds(2);
  s.link.SetDtr(false);
  s.clock.WaitSeconds(2);
}

void WriteLogoffLines(Session& s, int minutes) {
  WriteCallerLog(s, "      Minutes Used:" + PrintedNumber(minutes));
  EndLogLine(s);

  platform::CalendarDate today = s.clock.Today();
  platform::TimeOfDay now = s.clock.Now();
  std::string line = TwoDigits(today.month) + "-" + TwoDigits(today.day) + "-" + TwoDigits(today.year) +
                     " (" + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ") (" +
                     std::to_string(s.config.NodeNumber) + ") " + TrimField(s.caller.UserName) +
                     (s.run.AbnormalExit == 1 ? " Off Abnormally" : " Off Normally");
  // A longer line would push every later line of the log off its 64 bytes.
  if (line.size() > kLogText) line.resize(kLogText);
  WriteCallerLog(s, line);
  EndLogLine(s);

  WriteCallerLog(s, std::string(kLogText, '*') + kCrLf);
}

// A host file that could not be written is the sysop's to know about: the
// caller's pointers or the host's session would otherwise be lost silently.
void ReportUnwritten(Session& s, const std::string& file) {
  const std::optional<platform::FileFailure> failed = platform::TakeFileFailure();
  if (failed && failed->path == file) {
    ReportFailure(s, {"writing", FailurePath(*failed), failed->cause + "; it could not be written"});
  } else {
    ReportFailure(s, {"writing", file, "it could not be written"});
  }
  if (s.run.ExitStatus == 0) s.run.ExitStatus = 1;
}

}  // namespace

void EmptyWorkDirectory(Session& s) {
  // Through the directory start-up took: never one the path names now.
  if (s.WorkHold.held()) {
    s.WorkHold.Empty();
    return;
  }
  if (s.config.WorkDirectory.empty()) return;
  platform::EmptyDirectory(s.config.WorkDirectory);
}

int Logoff(Session& s) {
  EmptyWorkDirectory(s);
  UpdateMinutes(s);
  if (!s.run.DszLogPath.empty()) platform::DeleteFile(s.run.DszLogPath);
  if (!SaveDoorUser(s)) ReportUnwritten(s, s.run.DoorUserFilePath);

  int minutes = MinutesUsed(s);
  if (s.run.AbnormalExit == 0) {
    PrintLine(s, TextColour::Green, std::string(kCrLf) + "Minutes Used:" + PrintedNumber(minutes));
    PrintLine(s, TextColour::White, s.caller.FirstName + ", thanks for using  S a t c h e l" + kCrLf);
    SetColour(s, TextColour::Cyan);
    s.clock.WaitSeconds(1);
  }

  const bool hang_up =
      s.run.AbnormalExit == 1 || s.run.GoodbyeAfterTransfer || s.run.EndKind != SessionEnd::ReturnToBbs;
  if (hang_up) {
    if (s.run.AbnormalExit == 0) ShowDisplayFile(s, s.config.GoodbyeFile);
    if (!s.term.LocalMode && CarrierPresent(s.link, s.term.LocalMode)) HangUp(s);
    OpenConsoleAndLog(s, s.host.Config.CallerLogPath);
    if (!WriteDoorInfoLogoff(DoorInfoPath(s), s.caller.DoorInfoRecord)) ReportUnwritten(s, "PCBOARD.SYS");
    WriteLogoffLines(s, minutes);
  } else {
    if (!WriteDoorInfoReturn(DoorInfoPath(s), s.time.ShellCredit)) ReportUnwritten(s, "PCBOARD.SYS");
    PrintText(s, std::string(kCrLf) + "Returning you now to PCBoard: ");
    PrintLine(s, TextColour::Red, s.config.BbsName);
    SendText(s, "\x1B[0m");
  }

  s.term.CallerLog.Close();
  s.link.Deinitialise();
  return s.run.ExitStatus;
}

}  // namespace satchel
