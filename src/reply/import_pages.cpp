// Pausing the import's table at the caller's page length.
#include "reply/import_pages.h"

#include <limits>

#include "session/prompts.h"

namespace satchel {

void BeginImportPages(Session& s) {
  s.reply.Paging = true;
  s.term.LineCount = 1;
  s.term.NonStop = false;
}

void EndImportPages(Session& s) {
  s.reply.Paging = false;
  s.term.LineCount = 1;
  s.term.NonStop = false;
}

std::size_t ImportLinesBeforePause(const Session& s) {
  if (!s.reply.Paging || !PagesPause(s)) return std::numeric_limits<std::size_t>::max();
  const int left = s.caller.PageLength - s.term.LineCount;
  return left < 1 ? 1 : static_cast<std::size_t>(left);
}

void CountImportLines(Session& s, int lines) {
  if (!s.reply.Paging) return;
  s.term.LineCount += lines;
  if (!PagesPause(s) || s.term.LineCount < s.caller.PageLength) return;
  const std::string answer = MorePrompt(s);
  // A caller who is gone is not asked again.
  if (s.run.SessionEnding || answer == "D") s.term.NonStop = true;
  if (answer == "N") s.reply.TableQuiet = true;
  s.term.LineCount = 1;
}

}  // namespace satchel
