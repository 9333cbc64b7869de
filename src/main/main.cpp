// satchel CONFIGPATH: the door, started by the BBS for one caller; also
// --help, --version and --check.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "formats/door_config.h"
#include "main/main_loop.h"
#include "platform/clock.h"
#include "platform/console_choice.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "session/build_describe.h"
#include "session/command_options.h"
#include "session/error_report.h"
#include "session/node_check.h"
#include "session/session.h"
#include "session/startup.h"
#include "serial/open_link.h"
#include "serial/signals.h"

// Turns the command line into one action and returns the process's exit status. Help, version,
// check and usage answers return from the switch before any line or console is opened. A door run
// goes on to build link, console, clock and session in that order, then hands the session to
// StartUp and MainLoop; what either throws becomes a reported startup error.
int main(int argc, char** argv) {
  const satchel::CommandOptions options = satchel::ParseCommandOptions({argv + 1, argv + argc});
  switch (options.action) {
    case satchel::CommandAction::Help:
      std::fputs(satchel::HelpText().c_str(), stdout);
      return 0;
    case satchel::CommandAction::Version:
      std::fputs(satchel::VersionText(satchel::BuildDescribe()).c_str(), stdout);
      return 0;
    case satchel::CommandAction::Check:
      return satchel::RunNodeCheck(options.argument);
    case satchel::CommandAction::Usage:
      // With no error text the usage goes out alone; both cases write to stderr and return the
      // same status.
      if (options.error.empty()) {
        std::fputs(satchel::UsageText().c_str(), stderr);
        return satchel::kUsageStatus;
      }
      std::fprintf(stderr, "satchel: %s\n%s", options.error.c_str(), satchel::UsageText().c_str());
      return satchel::kUsageStatus;
    case satchel::CommandAction::RunDoor:
      break;
  }
  // The door sees the command line as DOS gave it: the words joined again.
  const std::string& command_line = options.argument;

  satchel::serial::InstallSignalHandlers();
  // Kept in a local until the session, which needs the link first, exists to hold it.
  std::string line_failure;
  std::unique_ptr<satchel::serial::Link> link = satchel::serial::OpenLinkFromEnvironment(&line_failure);
  std::unique_ptr<satchel::platform::LocalConsole> console =
      satchel::platform::OpenConsoleFromEnvironment(link->ChildDescriptor());
  long long clock_offset = 0;
  // No session exists yet to report through, so a bad setting leaves the offset at 0 for now.
  try {
    clock_offset = satchel::ClockOffsetSetting();
  } catch (const satchel::StartupError&) {
    // StartUp reads the setting again and reports it.
  }
  satchel::platform::RealClock clock(clock_offset);
  // Declared after the clock, link and console it is given, so it is destroyed before them.
  satchel::Session session(clock, *link, *console);
  session.run.LineFailure = line_failure;
  try {
    satchel::StartUp(session, command_line);
    const int status = satchel::MainLoop(session);
    // MainLoop has already run the logoff, so its output still finds the console open.
    console->Close();
    return status;
  } catch (const satchel::StartupError& e) {
    // Keeps the status the error carries; the handlers below pass 1.
    return satchel::ReportStartupError(session, e.message, e.status);
  } catch (const std::exception& e) {
    return satchel::ReportStartupError(session, std::string("stopped: ") + e.what(), 1);
  } catch (...) {
    return satchel::ReportStartupError(session, "stopped by an unexpected error", 1);
  }
  return 1;
}
