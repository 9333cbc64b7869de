// satchel --check: the door's own readers run over the node in the order a
// session reads it; every problem becomes one line naming its file. The
// door's own files and programs are checked here, the host's data in
// node_check_host.cpp.
#include "session/node_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include "formats/door_config_file.h"
#include "formats/door_info_file.h"
#include "host/conference_table.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/console_choice.h"
#include "platform/local_console.h"
#include "serial/no_link.h"
#include "serial/open_link.h"
#include "session/door_info.h"
#include "session/door_user.h"
#include "session/load_host_data.h"
#include "session/node_check_steps.h"
#include "session/protocol_choice.h"
#include "session/session.h"
#include "session/startup.h"
#include "session/work_directory.h"

namespace satchel {

namespace nodecheck {

namespace {

// The drive of a "drive D: is not mapped; set SATCHEL_DRIVE_D" in line, with
// where the text starts and ends; empty when there is none.
struct UnmappedDrive {
  std::string drive;
  std::size_t start = 0, end = 0;
};
UnmappedDrive FindUnmappedDrive(const std::string& line) {
  for (std::size_t at = line.find("drive "); at != std::string::npos; at = line.find("drive ", at + 1)) {
    const std::string drive = line.substr(at + 6, 2);
    const std::string text = "drive " + drive + " is not mapped; set SATCHEL_DRIVE_" + drive.substr(0, 1);
    if (line.compare(at, text.size(), text) == 0) return {drive, at, at + text.size()};
  }
  return {};
}

// The path mapped as the session maps it; nullopt (and a problem) when its
// drive is not mapped.
std::optional<platform::MappedPath> Mapped(Problems& p, std::string_view file, const std::string& what,
                                           const std::string& path, const std::string& where) {
  // The mapping is done here just for its error text and the native path; the access tests in the
  // callers take the DOS path again.
  platform::MappedPath m = platform::MapPath(path);
  if (m.ok()) return m;
  p.Add(file, what + " " + path + ": " + m.error, where);
  return std::nullopt;
}

}  // namespace

// True means the path maps and names an existing file, so a caller may go on to open it. On false
// the problem has already been added, and the caller should not add another.
bool NeedFile(Problems& p, std::string_view file, const std::string& what, const std::string& path,
              const std::string& where) {
  const auto m = Mapped(p, file, what, path, where);
  if (!m) return false;
  const platform::PathAccess a = platform::AccessOf(path);
  // A directory of that name counts as a missing file. The message gives both the configured path
  // and the native one it maps to.
  if (!a.exists || a.directory) {
    p.Add(file, what + " " + path + " does not exist: no file " + m->path, where);
    return false;
  }
  return true;
}

// Adds at most one problem per call, testing in order: empty, not mapped, missing, not a
// directory, not writable. The last test applies to Use::Write alone.
void NeedDirectory(Problems& p, std::string_view file, const std::string& what, const std::string& path,
                   const std::string& where, Use use) {
  if (path.empty()) {
    p.Add(file, what + " is empty", where);
    return;
  }
  const auto m = Mapped(p, file, what, path, where);
  if (!m) return;
  const platform::PathAccess a = platform::AccessOf(path);
  if (!a.exists)
    p.Add(file, what + " " + path + " does not exist; create " + m->path, where);
  else if (!a.directory)
    p.Add(file, what + " " + path + " is a file, not a directory: " + m->path, where);
  else if (use == Use::Write && !a.writable)
    p.Add(file, what + " " + path + " is not writable; give the door's user write access to " + m->path, where);
}

void NeedCommand(Problems& p, std::string_view file, const std::string& what, const std::string& line,
                 const std::string& where) {
  // An empty command means none is configured, which is no problem.
  if (line.empty()) return;
  if (const auto missing = platform::MissingProgram(line))
    p.Add(file,
          what + " \"" + line + "\" runs " + *missing +
              ", which is no built-in, batch file or program on PATH: install it or name it by its full path",
          where);
}

}  // namespace nodecheck

namespace {

using namespace nodecheck;

// The door configuration file's own values: directories, display files,
// commands.
void CheckDoorConfig(Problems& p, const std::string& cfg, const DoorConfig& c, const DoorConfigLines& at) {
  namespace dc = doorcfg;
  NeedDirectory(p, cfg, "the node directory", c.NodeDirectory, LineOf(dc::kNodeDirectory));
  if (const std::string problem = WorkDirectoryProblem(c.WorkDirectory); !problem.empty())
    p.Add(cfg, problem, LineOf(dc::kWorkDirectory));
  NeedCommand(p, cfg, "the post-transfer command", c.PostTransferCommand, LineOf(dc::kPostTransferCommand));
  const struct {
    const char* what;
    const std::string& path;
    int line;
  } screens[] = {{"the welcome file", c.WelcomeFile, dc::kWelcomeFile},
                 {"the news file", c.NewsFile, dc::kNewsFile},
                 {"the goodbye file", c.GoodbyeFile, dc::kGoodbyeFile}};
  for (const auto& f : screens)
    if (!f.path.empty()) NeedFile(p, cfg, f.what, f.path, LineOf(f.line));
  for (std::size_t k = 0; k < c.ArchiverTable.size(); ++k) {
    const Archiver& a = c.ArchiverTable[k];
    const int name_line = at.first_archiver + 3 * static_cast<int>(k);
    // The unpack command is not run: the door unpacks reply packets itself.
    NeedCommand(p, cfg, "the pack command of archiver " + a.name, a.pack, LineOf(name_line + 2));
  }
  if (!c.LocalUploadPath.empty())
    NeedDirectory(p, cfg, "the local upload path", c.LocalUploadPath, LineOf(at.local_upload), Use::Read);
  if (!c.LocalDownloadPath.empty())
    NeedDirectory(p, cfg, "the local download path", c.LocalDownloadPath, LineOf(at.local_download));
}

// The menus and help come from the directory the door starts in, and the
// error log goes there.
void CheckDoorDirectory(Problems& p) {
  const std::string home = platform::CurrentDirectoryAsDos();
  // Named as the sysop would write it: a DOS path, or a native one.
  const bool dos = home.size() >= 2 && home[1] == ':';
  const std::string path_of = home + (dos ? "\\" : "/");
  for (const char* name : {"satchel.men", "satchelg.men", "satchel.hlp"}) {
    const std::string path = path_of + name;
    if (!platform::FileExists(path))
      p.Add(path, "missing; the door shows it from the directory it starts in (start the door there)");
  }
  // The error log is appended to there, by every node.
  const std::string log = path_of + platform::kErrorLogName;
  const platform::PathAccess a = platform::AccessOf(log);
  if (a.exists && a.directory) {
    p.Add(log, "the error log is a directory, where the door appends to a file; remove " + platform::NativePath(log));
    return;
  }
  if (a.exists ? !a.writable : !platform::AccessOf(home).writable)
    p.Add(log, "the error log cannot be written; give the door's user write access to " +
                   platform::NativePath(a.exists ? log : home));
}

void CheckProtocolList(Problems& p, const std::string& cfg, Session& s) {
  const std::string& path = s.config.ProtocolListPath;
  if (!NeedFile(p, cfg, "the protocol list", path, LineOf(doorcfg::kProtocolListPath))) return;
  if (!LoadProtocolList(s)) {
    p.Add(path, "the protocol list cannot be read" + platform::FailureNote(path));
    return;
  }
  const auto& list = s.packet.ProtocolList;
  if (list.size() < 2) p.Add(path, "lists no protocols: a caller could not download", LineOf(1));
  for (std::size_t i = 1; i < list.size(); ++i) {
    const Protocol& protocol = list[i];
    const std::string which = "protocol " + (protocol.letter.empty() ? std::to_string(i) : protocol.letter);
    if (protocol.letter.empty()) p.Add(path, "an entry without a letter", which);
    NeedCommand(p, path, "the send command", protocol.send, which + " send");
    NeedCommand(p, path, "the receive command", protocol.receive, which + " receive");
  }
}

// Length of the UTF-8 sequence at text[i] (its code point in cp); 0 when
// it is not one.
std::size_t Utf8Sequence(std::string_view text, std::size_t i, unsigned& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  const std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (n == 0 || lead >= 0xF5 || i + n > text.size()) return 0;
  cp = lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  return n;
}

}  // namespace

namespace nodecheck {

void Problems::Push(std::string line) {
  const UnmappedDrive unmapped = FindUnmappedDrive(line);
  if (!unmapped.drive.empty()) {
    for (Entry& e : entries_) {
      if (e.drive != unmapped.drive) continue;
      // The cause is said once, above: what follows from it names its file.
      std::size_t start = unmapped.start, end = unmapped.end;
      if (start >= 2 && line.compare(start - 2, 2, " (") == 0 && end < line.size() && line[end] == ')') {
        start -= 2;
        ++end;
      } else if (start >= 2 && line.compare(start - 2, 2, ": ") == 0) {
        start -= 2;
      }
      line.erase(start, end - start);
      if (std::find(e.consequences.begin(), e.consequences.end(), line) == e.consequences.end())
        e.consequences.push_back(std::move(line));
      return;
    }
  }
  entries_.push_back({std::move(line), unmapped.drive, {}});
}

std::vector<std::string> Problems::Take() {
  std::vector<std::string> lines;
  for (Entry& e : entries_) {
    lines.push_back(std::move(e.line));
    for (std::string& c : e.consequences) lines.push_back("  so " + c);
  }
  entries_.clear();
  return lines;
}

std::size_t CountCauses(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.starts_with("  "); }));
}

}  // namespace nodecheck

std::string VisibleControls(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += '^';
      out += static_cast<char>(c ^ 0x40);
      ++i;
      continue;
    }
    unsigned cp = c;
    std::size_t n = c < 0x80 ? 1 : Utf8Sequence(text, i, cp);
    // A C1 control, whether as a byte of its own or in UTF-8.
    if (n == 0) cp = c;
    if (cp >= 0x80 && cp <= 0x9F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += {'<', kHex[cp >> 4], kHex[cp & 15], '>'};
    } else {
      out.append(text.substr(i, n == 0 ? 1 : n));
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::vector<std::string> CheckNode(const std::string& config_path) {
  Problems p;
  platform::RealClock clock;
  serial::NoLink link;
  std::unique_ptr<platform::LocalConsole> console = platform::LocalConsole::Headless();
  Session s(clock, link, *console);
  s.run.ConfigPath = config_path;
  s.run.HomeDirectory = platform::CurrentDirectoryAsDos();
  if (const char* dszlog = std::getenv("DSZLOG")) s.run.DszLogPath = dszlog;

  const platform::MappedPath mapped = platform::MapPath(config_path);
  if (!mapped.ok()) {
    p.Add(config_path, "the door configuration file: " + mapped.error);
    return p.Take();
  }
  DoorConfigLines at;
  try {
    s.config = ReadDoorConfigFile(config_path, &at);
  } catch (const StartupError& e) {
    p.Add(e);
    return p.Take();
  }
  for (auto setting : {+[] { UnpackLimitSetting(); }, +[] { ClockOffsetSetting(); }, +[] { KeyboardTimeoutSetting(); },
                       +[] { FingerprintDaysSetting(); }}) {
    try {
      setting();
    } catch (const StartupError& e) {
      p.Add(e);
    }
  }
  // The settings of the line and the console, as start-up takes them.
  if (const std::string link = serial::LinkSettingProblem(); !link.empty()) p.Add(StartupError{link, 2});
  if (const std::string console = platform::ConsoleSettingProblem(); !console.empty())
    p.Add("SATCHEL_CONSOLE", console + "; the door would run without the sysop's screen");
  CheckDoorConfig(p, config_path, s.config, at);
  CheckDoorDirectory(p);
  CheckProtocolList(p, config_path, s);

  // The session's own files; without them the host's data cannot be found.
  bool door_files = true;
  try {
    ReadDoorInfoRecord(DoorInfoPath(s));
  } catch (const StartupError& e) {
    p.Add(e);
  }
  try {
    LoadDoorUser(s);
  } catch (const StartupError& e) {
    p.Add(e);
    door_files = false;
  }
  try {
    TakeHostConfig(s);
  } catch (const StartupError& e) {
    p.Add(e);
    return p.Take();
  }
  // A USERS.SYS that cannot be read must not hide the host's own problems.
  if (!door_files) s.host.ConferenceCount = -1;
  CheckConferenceData(p, s);
  CheckUserFilesAndLog(p, s);

  // What start-up would refuse: a work directory that is or holds the
  // door's or the host's files, which every session empties.
  if (door_files) {
    SizeHostTables(s);
    ReadConferenceTables(s.host, s.caller.CurrentConference);
  }
  if (const std::string overlap = WorkDirectoryOverlapText(s); !overlap.empty())
    p.Add(config_path, overlap, LineOf(doorcfg::kWorkDirectory));
  return p.Take();
}

int RunNodeCheck(const std::string& config_path) {
  std::vector<std::string> problems;
  try {
    problems = CheckNode(config_path);
  } catch (const std::exception& e) {
    problems.push_back(config_path + ": the check stopped: " + e.what());
  }
  // Values from the configuration are shown as text, never acted on by
  // the sysop's terminal.
  const std::string shown = VisibleControls(config_path);
  for (const std::string& line : problems) std::printf("%s\n", VisibleControls(line).c_str());
  if (problems.empty()) {
    std::printf("%s: the node is ready.\n", shown.c_str());
    return 0;
  }
  const std::size_t count = nodecheck::CountCauses(problems);
  std::printf("%s: %zu problem%s; the node is not ready.\n", shown.c_str(), count, count == 1 ? "" : "s");
  return 1;
}

}  // namespace satchel
