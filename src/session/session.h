// The one session state of a run: every Part's data, and the platform
// services the door speaks to.
#pragma once

#include "host/host_state.h"
#include "packet/packet_state.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "session/caller_state.h"
#include "session/door_config.h"
#include "session/run_state.h"
#include "terminal/terminal_state.h"

namespace satchel {

struct Session {
  Session(platform::Clock& clock, serial::Link& link, platform::LocalConsole& console)
      : clock(clock), link(link), console(console) {}

  platform::Clock& clock;
  serial::Link& link;
  platform::LocalConsole& console;

  DoorConfig config;
  CallerState caller;
  RunState run;
  InputState input;
  ClockState time;
  TerminalState term;
  HostState host;
  PacketState packet;
  ReplyState reply;
};

// Thrown by Logoff once the host's files are written: the process ends with
// this status. Nothing else may catch it but main.
struct DoorExit {
  int status = 0;
};

// An orderly stop before the session could start: the message names the
// file or setting at fault. Status 1 for a missing or malformed file, 2 for
// a caller's line that cannot be used.
struct StartupError {
  std::string message;
  int status = 1;
};

}  // namespace satchel
