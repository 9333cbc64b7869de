// The work directory's fence: the start-up checks that it is a directory of
// its own, the lock that keeps other nodes out, the checked CD before its
// children run, and the modes of what callers send into it.
#include "session/work_directory.h"

#include <string>
#include <vector>

#include "common/text.h"
#include "formats/door_config_file.h"
#include "host/host_config.h"
#include "host/message_base.h"
#include "platform/command_words.h"
#include "platform/files.h"
#include "session/child_programs.h"
#include "session/error_report.h"

namespace satchel {

namespace {

// Decides whether the configured work directory can be used, takes hold of it at start-up, and
// moves in and out of it around each operation. TakeWorkDirectory runs the usability check, then
// the overlap check, then takes the hold in s.WorkHold, makes the directory private and empties
// it; emptying comes last because it deletes what it finds. Later, InWorkDirectory compares the
// current directory with that same hold, and SecureReceivedFiles works through it too. Problems at
// start-up are thrown as StartupError, later ones go to the sysop's log.
struct Reason {
  std::string text;  // empty when the directory can be used
};

// The first failing test decides the reason, and a link is refused even when it leads to a usable
// directory. Most reasons are phrased to follow "the work directory X", which is how Described
// joins them.
Reason WhyNotUsable(const std::string& work) {
  if (work.empty()) return {"is empty"};
  const platform::MappedPath m = platform::MapPath(work);
  if (!m.ok()) return {m.error};
  const platform::PathAccess a = platform::AccessOf(work);
  if (a.link) return {"is a link: name the directory itself (" + m.path + ")"};
  if (!a.exists) return {"does not exist; create " + m.path};
  if (!a.directory) return {"is a file, not a directory: " + m.path};
  if (!a.writable) return {"is not writable; give the door's user write access to " + m.path};
  return {};
}

std::string Described(const std::string& work, const Reason& r) {
  // An unmapped drive's message is a sentence of its own.
  const bool sentence = r.text.rfind("drive ", 0) == 0;
  // An empty path drops out together with its space, giving "the work directory is empty". A
  // reason starting with "drive " is set off by a colon instead of a space.
  return "the work directory" + (work.empty() ? "" : " " + work) + (sentence ? ": " : " ") + r.text;
}

struct Guarded {
  std::string what, path;
};

// Everything the door reads or writes besides the work directory.
std::vector<Guarded> GuardedPaths(const Session& s) {
  const DoorConfig& c = s.config;
  const HostState& h = s.host;
  // Settings that are empty stay in this list, and WorkDirectoryOverlaps skips them. Only the
  // door's own directory has a fallback, the current directory.
  std::vector<Guarded> g = {
      {"the door's directory",
       s.run.HomeDirectory.empty() ? platform::CurrentDirectoryAsDos() : s.run.HomeDirectory},
      {"the door configuration file", s.run.ConfigPath},
      {"the node directory", c.NodeDirectory},
      {"the protocol list", c.ProtocolListPath},
      {"the welcome file", c.WelcomeFile},
      {"the news file", c.NewsFile},
      {"the goodbye file", c.GoodbyeFile},
      {"the local upload path", c.LocalUploadPath},
      {"the local download path", c.LocalDownloadPath},
      {"the transfer driver's log", s.run.DszLogPath},
      {"PCBOARD.DAT", HostConfigPath(c.NodeDirectory)},
      {"the user-name index directory", h.Config.UserIndexDir},
      {"the users file", h.Config.UsersFilePath},
      {"the extended user file", h.Config.UsersInfoPath},
      {"the caller log", h.Config.CallerLogPath},
      {"the conference data file", h.Config.ConferenceDataPath},
      {"the upload listing", h.UploadDirPath},
      {"the bulletin list", h.BulletinListPath},
      {"the directory list", h.DirListPath},
  };
  // Entry 0 is passed over and entry i is reported as conference i - 1, so a table of three
  // entries yields conferences 0 and 1.
  for (std::size_t i = 1; i < h.ConferenceTable.size(); ++i) {
    const std::string base = TrimField(h.ConferenceTable[i].ConfMessagePath);
    if (base.empty()) continue;
    g.push_back({"the message base of conference " + std::to_string(i - 1), base});
    g.push_back({"the message index of conference " + std::to_string(i - 1), IndexPathFor(base)});
  }
  for (std::size_t b = 0; b < h.BulletinList.size(); ++b)
    g.push_back({"bulletin " + std::to_string(b + 1), h.BulletinList[b]});
  for (const DirectoryEntry& d : h.DirectoryList) g.push_back({"the file listing", d.path});
  return g;
}

}  // namespace

std::string WorkDirectoryProblem(const std::string& work) {
  const Reason r = WhyNotUsable(work);
  return r.text.empty() ? std::string() : Described(work, r);
}

std::vector<std::string> WorkDirectoryOverlaps(const Session& s) {
  std::vector<std::string> out;
  const std::string& work = s.config.WorkDirectory;
  // An empty or unmapped path gives no overlaps here, which does not mean that it is usable:
  // WorkDirectoryProblem is what reports those cases.
  if (work.empty() || !platform::MapPath(work).ok()) return out;
  const std::string fence = platform::ResolvedPath(work);
  // The closing slash keeps a mere name prefix from matching: with /door/work as the fence,
  // /door/work/users is inside but /door/work2/users is not. The root already ends in a slash, and
  // a second one would match nothing. A directory above the fence is not an overlap, since
  // emptying the fence leaves its other files alone.
  const std::string inside = fence == "/" ? fence : fence + "/";
  for (const Guarded& g : GuardedPaths(s)) {
    if (TrimField(g.path).empty() || !platform::MapPath(g.path).ok()) continue;
    const std::string at = platform::ResolvedPath(g.path);
    if (at == fence)
      out.push_back("is " + g.what + " " + g.path);
    else if (at.rfind(inside, 0) == 0)
      out.push_back("holds " + g.what + " " + g.path);
  }
  return out;
}

std::string WorkDirectoryOverlapText(const Session& s) {
  const std::vector<std::string> overlaps = WorkDirectoryOverlaps(s);
  if (overlaps.empty()) return {};
  std::string text = "the work directory " + s.config.WorkDirectory + " " + overlaps.front();
  // The first overlap is named and the rest are counted: three overlaps give the first one "and 2
  // more of the door's files".
  if (overlaps.size() > 1) text += " and " + std::to_string(overlaps.size() - 1) + " more of the door's files";
  return text + ", which emptying it would delete: give the door a directory of its own";
}

void TakeWorkDirectory(Session& s) {
  const std::string cfg = s.run.ConfigPath + ": ";
  const std::string line = " (line " + std::to_string(doorcfg::kWorkDirectory) + ")";
  const std::string& work = s.config.WorkDirectory;
  if (const std::string problem = WorkDirectoryProblem(work); !problem.empty())
    throw StartupError{cfg + problem + line};
  // This has to pass before the directory is taken, because the last step of this function empties
  // it.
  if (const std::string overlap = WorkDirectoryOverlapText(s); !overlap.empty())
    throw StartupError{cfg + overlap + line};
  switch (s.WorkHold.Open(work)) {
    case platform::HeldDirectory::Take::Held:
      break;
    case platform::HeldDirectory::Take::InUse:
      throw StartupError{cfg + "work directory in use by another node: " + work +
                         "; give each node a work directory of its own" + line};
    case platform::HeldDirectory::Take::Failed:
      throw StartupError{cfg + "the work directory " + work + " cannot be opened (" + s.WorkHold.error() + ")" +
                         line};
  }
  // Callers' files wait there: no other user may read or run them.
  if (!s.WorkHold.MakePrivate())
    throw StartupError{cfg + "the work directory " + work +
                       " cannot be made private to the door's user (mode 0700): it must be the door user's own" +
                       line};
  // A door killed before its logoff left its caller's files here; they do
  // not wait for this caller.
  s.WorkHold.Empty();
}

InWorkDirectory::InWorkDirectory(Session& s, const std::string& operation)
    : s_(s), previous_(platform::CurrentDirectoryAsDos()) {
  const std::string& work = s.config.WorkDirectory;
  if (!work.empty()) {
    // In DOS a CD to another drive does not change the current drive, so the drive is selected by
    // a command of its own: for D:\WORK, "D:" runs before the CD.
    if (work.size() >= 2 && work[1] == ':') RunChild(s, work.substr(0, 2));
    const bool changed = RunChild(s, "CD " + platform::QuotedWord(work)) == 0;
    // The path may have come to name another directory since start-up.
    entered_ = changed && (!s.WorkHold.held() || s.WorkHold.IsCurrent());
    // The CD worked but led to a different directory. The way back is taken here because the
    // destructor runs its CD only when entered_ is true.
    if (changed && !entered_) RunChild(s, "CD " + platform::QuotedWord(previous_));
  }
  if (entered_) return;
  // The directory is examined again so that the log gives its present state. If nothing is wrong
  // with it, the message says instead that it is no longer the directory taken at start-up.
  const Reason r = WhyNotUsable(work);
  LogForSysop(s, (r.text.empty() ? "the work directory " + work +
                                       " is no longer the directory the door took at start-up"
                                 : Described(work, r)) +
                     ": " + operation + " ran nothing");
}

InWorkDirectory::~InWorkDirectory() {
  if (entered_) RunChild(s_, "CD " + platform::QuotedWord(previous_));
}

void SecureReceivedFiles(Session& s) {
  if (!s.WorkHold.held()) return;
  if (!s.WorkHold.MakeEntriesPrivate())
    LogForSysop(s, "the work directory " + s.config.WorkDirectory +
                       ": some received files could not be made private (mode 0600)");
}

}  // namespace satchel
