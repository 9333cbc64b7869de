// The one session state of a run: the caller's, the host's and the packet's
// data, and the platform services the door speaks to.
#pragma once

#include "common/startup_error.h"
#include "formats/caller_state.h"
#include "formats/door_config.h"
#include "host/host_state.h"
#include "platform/held_directory.h"
#include "session/packet_state.h"
#include "session/run_state.h"
#include "terminal/terminal.h"

namespace satchel {

// The terminal part (line, console, screens) is what the output path sees.
struct Session : Terminal {
  Session(platform::Clock& clock, serial::Link& link, platform::LocalConsole& console)
      : Terminal(clock, link, console) {}

  DoorConfig config;
  CallerState caller;
  RunState run;
  InputState input;
  ClockState time;
  HostState host;
  PacketState packet;
  ReplyState reply;
  // The work directory, locked from start-up to the end of the process.
  platform::HeldDirectory WorkHold;
};

}  // namespace satchel
