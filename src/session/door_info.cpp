// PCBOARD.SYS taken into the session: the caller, the terminal, the limits.
#include "session/door_info.h"

#include "common/text.h"
#include "formats/door_info_file.h"
#include "session/port_setup.h"
#include "terminal/output.h"

namespace satchel {

std::string DoorInfoPath(const Session& s) { return InDirectory(s.config.NodeDirectory, "pcboard.sys"); }

void ReadDoorInfo(Session& s) {
  const DoorInfoTerminal terminal = TakeDoorInfo(ReadDoorInfoRecord(DoorInfoPath(s)), s.caller);
  s.term.LocalMode = terminal.local;
  s.term.AnsiCapable = terminal.ansi;
  // ToggleGraphics switches the flag, so it starts as the opposite.
  s.term.GraphicsMode = !terminal.graphics;
  ToggleGraphics(s);
  if (std::optional<std::int16_t> limit = RateLimitFor(s.config, s.caller.ConnectRate))
    s.run.MaxMessages = *limit;
  s.time.DoorStartTime = platform::FormatClock(s.clock.Now());
  if (!s.term.LocalMode) SetUpPort(s);
}

}  // namespace satchel
