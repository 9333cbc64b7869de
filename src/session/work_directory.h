// The work directory as a fence around what callers send: it must be a
// directory of its own, held by one door at a time, private to the door's
// user, and current whenever a child that works in it runs.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"

namespace satchel {

// Why the directory line 7 names cannot hold a session's packets: missing,
// not a directory, a link, not writable, unmapped. Empty when it can.
std::string WorkDirectoryProblem(const std::string& work);

// The other files and directories the door is set up to use that the work
// directory is or holds, emptying it would delete them: "the node directory
// C:\BBS\NODE1", ... Reads the door configuration and the host's values in
// s (PCBOARD.DAT's and the conference tables). Empty when there are none.
std::vector<std::string> WorkDirectoryOverlaps(const Session& s);
// The same as one sentence for the sysop; empty when there are none.
std::string WorkDirectoryOverlapText(const Session& s);

// Start-up, once the host's data is read: the checks above, then the lock
// and mode 0700. Throws StartupError naming line 7; "in use by another
// node" when another door holds it.
void TakeWorkDirectory(Session& s);

// Makes the work directory current for the children of one operation and
// puts the door's own directory back when it goes. A CD that fails, or that
// lands anywhere but the directory start-up took, is logged for the sysop
// naming `operation`; entered() is then false and nothing may run.
class InWorkDirectory {
 public:
  InWorkDirectory(Session& s, const std::string& operation);
  ~InWorkDirectory();
  InWorkDirectory(const InWorkDirectory&) = delete;
  InWorkDirectory& operator=(const InWorkDirectory&) = delete;
  bool entered() const { return entered_; }

 private:
  Session& s_;
  std::string previous_;
  bool entered_ = false;
};

// Right after a transfer: every file that came in is made 0600 and every
// directory 0700, before anything reads them.
void SecureReceivedFiles(Session& s);

}  // namespace satchel
