// The door user file as the session reads and writes it.
#include "session/door_user.h"

#include "common/text.h"
#include "formats/door_user_file.h"
#include "session/session_clock.h"

namespace satchel {

// Loads the caller's record into the session state and writes it back, both through the path
// chosen here, where one set for the run wins over USERS.SYS in the node directory.
std::string DoorUserFilePath(const Session& s) {
  return s.run.DoorUserFilePath.empty() ? InDirectory(s.config.NodeDirectory, "USERS.SYS") : s.run.DoorUserFilePath;
}

void LoadDoorUser(Session& s) {
  auto& table = s.config.ArchiverTable;
  const DoorUserContext context{static_cast<int>(table.size()),
                                s.run.TodayStamp.empty() ? DateStamp(s.clock.Today()) : s.run.TodayStamp};
  if (!ReadDoorUserFile(DoorUserFilePath(s), context, s.caller, s.host)) return;
  // An empty table has no entry 0 to overwrite, so the built-in archiver is appended instead.
  if (table.empty()) table.push_back(kBuiltInArchiver);
  else table[0] = kBuiltInArchiver;
}

bool SaveDoorUser(Session& s) {
  return WriteDoorUserFile(DoorUserFilePath(s), s.caller, s.host, s.clock.Today(), SecondsNow(s));
}

}  // namespace satchel
