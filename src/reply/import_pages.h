// The import's table pauses at the caller's page length, as a display
// file does, while an import runs.
#pragma once

#include <cstddef>

#include "session/session.h"

namespace satchel {

// Starts and ends the paging of one import's table.
void BeginImportPages(Session& s);
void EndImportPages(Session& s);
// How many more lines fit on the page before it pauses (at least 1).
std::size_t ImportLinesBeforePause(const Session& s);
// Counts lines the import showed; at a full page the page-break prompt:
// D shows the rest without pausing, N shows no more of the table.
void CountImportLines(Session& s, int lines);

}  // namespace satchel
