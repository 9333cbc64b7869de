// Pausing the import's table at the caller's page length.
#include "reply/import_pages.h"

#include <limits>

#include "session/prompts.h"

namespace satchel {

void BeginImportPages(Session& s, ImportScreen& screen) {
  screen.paging = true;
  s.term.LineCount = 1;
  s.term.NonStop = false;
}

void EndImportPages(Session& s, ImportScreen& screen) {
  screen.paging = false;
  s.term.LineCount = 1;
  // A D answered during this import does not outlast it.
  s.term.NonStop = false;
}

std::size_t ImportLinesBeforePause(const Session& s, const ImportScreen& screen) {
  // With no pause due, ShowTable's min then takes all the remaining lines in one go.
  if (!screen.paging || !PagesPause(s)) return std::numeric_limits<std::size_t>::max();
  const int left = s.caller.PageLength - s.term.LineCount;
  // At PageLength 24 and LineCount 3, 21 lines fit, and counting them reaches the prompt. A 0 here
  // would keep ShowTable looping without advancing.
  return left < 1 ? 1 : static_cast<std::size_t>(left);
}

void CountImportLines(Session& s, ImportScreen& screen, int lines) {
  if (!screen.paging) return;
  s.term.LineCount += lines;
  // Several lines may be counted at once, so the total can jump past PageLength without equalling
  // it.
  if (!PagesPause(s) || s.term.LineCount < s.caller.PageLength) return;
  const std::string answer = MorePrompt(s);
  // A caller who is gone is not asked again.
  if (s.run.SessionEnding || answer == "D") s.term.NonStop = true;
  if (answer == "N") screen.quiet = true;
  s.term.LineCount = 1;
}

}  // namespace satchel
