// satchel CONFIGPATH: the door, started by the BBS for one caller; also
// --help, --version and --check.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "session/build_describe.h"
#include "session/command_options.h"
#include "session/door_config.h"
#include "session/main_loop.h"
#include "session/node_check.h"
#include "session/session.h"
#include "session/startup.h"

namespace {

// A stop before or outside the session: on the sysop's screen and on stderr.
int Stop(satchel::platform::LocalConsole* console, const std::string& message) {
  if (console != nullptr) {
    satchel::platform::Screen& screen = console->screen();
    screen.SetAttr(0x0C);
    screen.WriteText("\r\nsatchel: " + message + "\r\n");
    console->Refresh();
    console->Close();
  }
  std::fprintf(stderr, "satchel: %s\n", message.c_str());
  return 1;
}

}  // namespace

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
      if (options.error.empty()) {
        std::fputs(satchel::UsageText().c_str(), stderr);
        return 1;
      }
      std::fprintf(stderr, "satchel: %s\n%s", options.error.c_str(), satchel::UsageText().c_str());
      return satchel::kUsageStatus;
    case satchel::CommandAction::RunDoor:
      break;
  }
  // The door sees the command line as DOS gave it: the words joined again.
  const std::string& command_line = options.argument;

  std::unique_ptr<satchel::platform::LocalConsole> console;
  try {
    satchel::serial::InstallSignalHandlers();
    std::unique_ptr<satchel::serial::Link> link = satchel::serial::OpenLinkFromEnvironment();
    console = satchel::platform::LocalConsole::OpenFromEnvironment(link->ChildDescriptor());
    satchel::platform::RealClock clock;
    satchel::Session session(clock, *link, *console);
    try {
      satchel::StartUp(session, command_line);
      satchel::MainLoop(session);
    } catch (const satchel::DoorExit& exit) {
      console->Close();
      return exit.status;
    }
  } catch (const satchel::StartupError& e) {
    return Stop(console.get(), e.message);
  } catch (const satchel::ConfigError& e) {
    return Stop(console.get(), e.message);
  } catch (const std::exception& e) {
    return Stop(console.get(), std::string("stopped: ") + e.what());
  } catch (...) {
    return Stop(console.get(), "stopped by an unexpected error");
  }
  return 1;
}
