// satchel CONFIGPATH: the door, started by the BBS for one caller.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "session/door_config.h"
#include "session/error_report.h"
#include "session/main_loop.h"
#include "session/session.h"
#include "session/startup.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: satchel CONFIGPATH\n");
    return 1;
  }
  // The door sees the command line as DOS gave it: the words joined again.
  std::string command_line = argv[1];
  // Arguments "C:\MY" and "NODE.CFG" become "C:\MY NODE.CFG". Each join is a single space, however
  // many separated the words.
  for (int i = 2; i < argc; ++i) command_line += std::string(" ") + argv[i];

  satchel::serial::InstallSignalHandlers();
  std::string line_failure;
  // A failure to open the line is noted in line_failure and handed to the session below, because
  // no session exists yet to report it.
  std::unique_ptr<satchel::serial::Link> link = satchel::serial::OpenLinkFromEnvironment(&line_failure);
  std::unique_ptr<satchel::platform::LocalConsole> console =
      satchel::platform::LocalConsole::OpenFromEnvironment(link->ChildDescriptor());
  satchel::platform::RealClock clock;
  // Clock, link and console are declared before the session, so they are destroyed after it.
  satchel::Session session(clock, *link, *console);
  session.run.LineFailure = line_failure;
  // DoorExit is the regular way out, thrown by Logoff with the exit status. The other handlers go
  // through ReportStartupError, which closes the console itself.
  try {
    satchel::StartUp(session, command_line);
    satchel::MainLoop(session);
  } catch (const satchel::DoorExit& exit) {
    console->Close();
    return exit.status;
  } catch (const satchel::StartupError& e) {
    return satchel::ReportStartupError(session, e.message, e.status);
  } catch (const satchel::ConfigError& e) {
    return satchel::ReportStartupError(session, e.message, 1);
  } catch (const std::exception& e) {
    return satchel::ReportStartupError(session, std::string("stopped: ") + e.what(), 1);
  } catch (...) {
    return satchel::ReportStartupError(session, "stopped by an unexpected error", 1);
  }
  // Reached only if MainLoop returns instead of throwing.
  return 1;
}
