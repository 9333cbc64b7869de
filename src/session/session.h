// The one session state of a run: every Part's data, and the platform
// services the door speaks to.
#pragma once

#include "common/startup_error.h"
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

}  // namespace satchel
