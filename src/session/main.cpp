// satchel CONFIGPATH: the door, started by the BBS for one caller.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "session/door_config.h"
#include "session/main_loop.h"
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
  if (argc < 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: satchel CONFIGPATH\n");
    return 1;
  }
  // The door sees the command line as DOS gave it: the words joined again.
  std::string command_line = argv[1];
  for (int i = 2; i < argc; ++i) command_line += std::string(" ") + argv[i];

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
