// The import's table pauses at the caller's page length, as a display
// file does, while an import runs.
#pragma once

#include <cstddef>

#include "reply/import_screen.h"
#include "session/session.h"

namespace satchel {

// Starts and ends the paging of one import's table.
void BeginImportPages(Session& s, ImportScreen& screen);
void EndImportPages(Session& s, ImportScreen& screen);
// How many more lines fit on the page before it pauses (at least 1).
std::size_t ImportLinesBeforePause(const Session& s, const ImportScreen& screen);
// Counts lines the import showed; at a full page the page-break prompt:
// D shows the rest without pausing, N shows no more of the table.
void CountImportLines(Session& s, ImportScreen& screen, int lines);

}  // namespace satchel
