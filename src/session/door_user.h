// The caller's record in the door user file, read at start-up and written
// back at logoff.
#pragma once

#include <string>

#include "session/session.h"

namespace satchel {

// run.DoorUserFilePath, else NodeDirectory + "\USERS.SYS".
std::string DoorUserFilePath(const Session& s);
// Reads the file into the caller's and the host's state; a stored archiver
// the table does not have makes archiver 1 the built-in one. Throws
// StartupError as ReadDoorUserFile does.
void LoadDoorUser(Session& s);
// Writes the caller's record back, stamped now. False when it could not be.
bool SaveDoorUser(Session& s);

}  // namespace satchel
