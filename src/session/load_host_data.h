// The start-up step that loads all host data into the session.
#pragma once

#include "session/session.h"

namespace satchel {

// PCBOARD.DAT into s.host.Config, and the node number it names into
// s.config. Throws StartupError naming the file.
void TakeHostConfig(Session& s);

// The conference tables sized for the caller's conference count.
void SizeHostTables(Session& s);

// The progress line, then the conference data file and the current
// conference's directory and bulletin lists.
void LoadConferenceTable(Session& s);

// Start-up: the door user file, the tables, PCBOARD.DAT, the conference
// table, the protocol list and the caller's protocol, then the console and
// caller log again.
void LoadHostData(Session& s);

}  // namespace satchel
