// The caller's terminal: the line, the local console and what both screens
// show. The output path takes only this part of a session.
#pragma once

#include "platform/clock.h"
#include "platform/local_console.h"
#include "serial/link.h"
#include "terminal/terminal_state.h"

namespace satchel {

struct Terminal {
  Terminal(platform::Clock& clock, serial::Link& link, platform::LocalConsole& console)
      : clock(clock), link(link), console(console) {}

  platform::Clock& clock;
  serial::Link& link;
  platform::LocalConsole& console;
  TerminalState term;
};

}  // namespace satchel
