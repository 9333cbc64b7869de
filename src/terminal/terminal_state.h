// Output state shared by every screen: the work text, colours, erase count,
// the display-file page count, and the host's caller log.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace satchel {

enum class TextColour { Blue, Green, Cyan, Red, Magenta, Yellow, White };

struct TerminalState {
  bool LocalMode = false;  // no caller's line: the console alone
  int AnsiCapable = 0;     // the door information byte: 1 = ANSI cursor control
  bool ChatMode = false;
  bool GraphicsMode = false;
  std::string CurrentColour;
  // The screen writer's colour (PC attribute); the console device's own
  // colour lives in its ANSI interpreter and is set apart from this one.
  std::uint8_t LocalColour = 0x07;
  std::string SavedColour;
  std::array<std::string, 7> ColourSequences{};
  int EraseCount = 0;
  int LineCount = 1;
  bool NonStop = false;
  // When CheckAbortKey last looked at the keyboards (the clock's milliseconds).
  std::optional<long long> AbortKeyLookedMs;
  platform::File CallerLog;      // opened for appending by OpenConsoleAndLog
  std::string CallerLogOpened;   // the path it was opened with
  std::string CallerLogLine;     // the line begun, written whole when it ends
};

}  // namespace satchel
