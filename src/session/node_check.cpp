// satchel --check: the door's own readers run over the node in the order a
// session reads it; every problem becomes one line naming its file.
#include "session/node_check.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "host/host_config.h"
#include "host/message_base.h"
#include "host/user_records.h"
#include "packet/protocol_list.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/files.h"
#include "platform/local_console.h"
#include "serial/no_link.h"
#include "session/door_config_file.h"
#include "session/door_info.h"
#include "session/door_user_file.h"
#include "session/session.h"

namespace satchel {

namespace {

std::string LineOf(int n) { return "line " + std::to_string(n); }

class Problems {
 public:
  void Add(std::string_view file, const std::string& what, const std::string& where = "") {
    std::string line = std::string(file) + ": " + what;
    if (!where.empty()) line += " (" + where + ")";
    lines_.push_back(std::move(line));
  }
  // A reader's own message already names its file.
  void Add(const StartupError& e) { lines_.push_back(e.message); }
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

// A file the session reads. False (and a problem) when it cannot be.
bool NeedFile(Problems& p, std::string_view file, const std::string& what, const std::string& path,
              const std::string& where) {
  const platform::MappedPath m = platform::MapPath(path);
  if (!m.ok()) {
    p.Add(file, what + " " + path + ": " + m.error, where);
    return false;
  }
  const platform::PathAccess a = platform::AccessOf(path);
  if (!a.exists || a.directory) {
    p.Add(file, what + " " + path + " does not exist (no file " + m.path + ")", where);
    return false;
  }
  return true;
}

// A directory the session writes into.
void NeedDirectory(Problems& p, std::string_view file, const std::string& what, const std::string& path,
                   const std::string& where) {
  if (path.empty()) {
    p.Add(file, what + " is empty", where);
    return;
  }
  const platform::MappedPath m = platform::MapPath(path);
  if (!m.ok()) {
    p.Add(file, what + " " + path + ": " + m.error, where);
    return;
  }
  const platform::PathAccess a = platform::AccessOf(path);
  if (!a.exists)
    p.Add(file, what + " " + path + " does not exist; create " + m.path, where);
  else if (!a.directory)
    p.Add(file, what + " " + path + " is a file, not a directory: " + m.path, where);
  else if (!a.writable)
    p.Add(file, what + " " + path + " is not writable; give the door's user write access to " + m.path, where);
}

void NeedCommand(Problems& p, std::string_view file, const std::string& what, const std::string& line,
                 const std::string& where) {
  if (line.empty()) return;
  if (const auto missing = platform::MissingProgram(line))
    p.Add(file,
          what + " \"" + line + "\" runs " + *missing +
              ", which is no built-in, batch file or program on PATH: install it or name it by its full path",
          where);
}

// The part of a DOS or native path before its last component.
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

// The door configuration file's own values: directories, display files,
// commands.
void CheckDoorConfig(Problems& p, const std::string& cfg, const DoorConfig& c, const DoorConfigLines& at) {
  namespace dc = doorcfg;
  NeedDirectory(p, cfg, "the node directory", c.NodeDirectory, LineOf(dc::kNodeDirectory));
  NeedDirectory(p, cfg, "the work directory", c.WorkDirectory, LineOf(dc::kWorkDirectory));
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
    NeedCommand(p, cfg, "the unpack command of archiver " + a.name, a.unpack, LineOf(name_line + 1));
    NeedCommand(p, cfg, "the pack command of archiver " + a.name, a.pack, LineOf(name_line + 2));
  }
  if (!c.LocalUploadPath.empty())
    NeedDirectory(p, cfg, "the local upload path", c.LocalUploadPath, LineOf(at.local_upload));
  if (!c.LocalDownloadPath.empty())
    NeedDirectory(p, cfg, "the local download path", c.LocalDownloadPath, LineOf(at.local_download));
}

// The menus and help come from the directory the door starts in.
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
}

void CheckProtocolList(Problems& p, const std::string& cfg, Session& s) {
  const std::string& path = s.config.ProtocolListPath;
  if (!NeedFile(p, cfg, "the protocol list", path, LineOf(doorcfg::kProtocolListPath))) return;
  if (!ReadProtocolList(s)) {
    p.Add(path, "the protocol list cannot be read");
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

void CheckConferenceData(Problems& p, Session& s) {
  const std::string& path = s.host.Config.ConferenceDataPath;
  const std::string dat = s.config.NodeDirectory + "\\pcboard.dat";
  if (!NeedFile(p, dat, "the conference data file", path, LineOf(hostdat::kConferenceData))) return;
  const int count = s.host.ConferenceCount;
  platform::File file;
  if (!file.Open(path, platform::File::Mode::Read)) {
    p.Add(path, "the conference data file cannot be opened");
    return;
  }
  const std::uint16_t size = GetU16(file.ReadAt(confdata::kRecordSizeField, 2), 0);
  const std::size_t needed = confdata::kDirList + confdata::kListPathWidth;
  if (size < needed) {
    p.Add(path, "records of " + std::to_string(size) + " bytes, fewer than the " + std::to_string(needed) +
                    " the door reads", "record size");
    return;
  }
  const long long held = (file.Size() - static_cast<long long>(confdata::kFirstRecord)) / size;
  file.Close();
  if (held < count)
    p.Add(path, "holds " + std::to_string(held) + " conference records, but USERS.SYS announces " +
                    std::to_string(count));

  const std::vector<ConferenceRecord> records = ReadConferenceData(path, count);
  for (int c = 0; c < static_cast<int>(records.size()) && c < held; ++c) {
    const ConferenceRecord& r = records[static_cast<std::size_t>(c)];
    const std::string where = "conference " + std::to_string(c) + " " + r.Name;
    if (r.MessagePath.empty()) continue;
    if (!NeedFile(p, path, "the message base", r.MessagePath, where)) continue;
    NeedFile(p, path, "the message index", IndexPathFor(r.MessagePath), where);
    for (const std::string& what : MessageBaseProblems(r.MessagePath)) p.Add(r.MessagePath, what, where);
  }

  // The conference the caller is in gives the bulletins and file listings.
  const int current = s.caller.CurrentConference - 1;
  if (current < 0 || current >= static_cast<int>(records.size()) || current >= held) return;
  const ConferenceRecord& r = records[static_cast<std::size_t>(current)];
  const std::string where = "conference " + std::to_string(current) + " " + r.Name;
  if (!r.BulletinList.empty()) NeedFile(p, path, "the bulletin list", r.BulletinList, where);
  if (!r.DirList.empty() && NeedFile(p, path, "the directory list", r.DirList, where)) {
    for (const DirectoryEntry& d : ReadDirectoryList(r.DirList))
      if (!d.path.empty()) NeedFile(p, r.DirList, "the file listing", d.path, d.description);
  }
}

// The files the upload's mail-waiting marks write, and the caller log.
void CheckUserFilesAndLog(Problems& p, Session& s) {
  const HostConfig& h = s.host.Config;
  const std::string dat = s.config.NodeDirectory + "\\pcboard.dat";
  if (s.config.ReplyImportOption) {
    if (NeedFile(p, dat, "the users file", h.UsersFilePath, LineOf(hostdat::kUsersFile))) {
      const platform::FoundFile users = platform::FindFirst(h.UsersFilePath).value_or(platform::FoundFile{});
      if (users.size % static_cast<long long>(userfiles::kUserRecord) != 0)
        p.Add(h.UsersFilePath, "the users file has " + std::to_string(users.size) + " bytes, not whole " +
                                   std::to_string(userfiles::kUserRecord) + "-byte records");
    }
    NeedFile(p, dat, "the extended user file", h.UsersInfoPath, LineOf(hostdat::kUsersInfo));
    const std::string index = NameIndexPath(h.UserIndexDir, "A");
    const std::vector<platform::FoundFile> found = platform::FindFiles(index.substr(0, index.size() - 1) + "?");
    if (found.empty())
      p.Add(dat, "no user-name index " + index.substr(0, index.size() - 1) + "A-Z was found",
            LineOf(hostdat::kUserIndexDir));
    for (const platform::FoundFile& f : found)
      if (f.size % static_cast<long long>(userfiles::kIndexRecord) != 0)
        p.Add(f.path, "the name index has " + std::to_string(f.size) + " bytes, not whole " +
                          std::to_string(userfiles::kIndexRecord) + "-byte records");
  }
  const std::string& log = h.CallerLogPath;
  const platform::PathAccess a = platform::AccessOf(log);
  if (a.exists && !a.writable)
    p.Add(log, "the caller log is not writable; give the door's user write access to " +
                   platform::NativePath(log));
  else if (!a.exists)
    NeedDirectory(p, dat, "the caller log's directory", ParentOf(log), LineOf(hostdat::kCallerLog));
}

}  // namespace

std::vector<std::string> MessageBaseProblems(std::string_view message_path) {
  std::vector<std::string> out;
  MessageBaseReader reader;
  if (!reader.Open(message_path)) return {"the message base cannot be opened"};
  const BaseCounters counters = reader.Counters();
  const std::int32_t high = counters.HighMessage, low = counters.LowMessage;
  if (high < 0 || low < 0) {
    out.push_back("the header holds negative counters (high " + std::to_string(high) + ", low " +
                  std::to_string(low) + ")");
    return out;
  }
  const std::int32_t expected = high - low + 1 < 1 ? 0 : high - low + 1;
  const std::int32_t records = reader.IndexRecordCount();
  if (records != expected)
    out.push_back("the header's messages " + std::to_string(low) + "-" + std::to_string(high) + " need " +
                  std::to_string(expected) + " index records, the index holds " + std::to_string(records) +
                  ": the base is damaged");
  // The first entry of each kind tells the story; a count gives the rest.
  int outside = 0, misnumbered = 0;
  std::string first_outside, first_misnumbered;
  for (std::int32_t r = 1; r <= records; ++r) {
    const std::int32_t block = reader.IndexBlock(r);
    if (block <= 0) continue;  // no message of that number
    const std::optional<StoredMessage> m = reader.MessageAtBlock(block);
    const std::size_t text = m ? static_cast<std::size_t>(m->Header.BlockCount - 1) * 128 : 0;
    if (!m || m->Text.size() < text) {
      if (outside++ == 0)
        first_outside = "index record " + std::to_string(r) + " points at block " + std::to_string(block) +
                        ", outside the message file";
    } else if (m->Header.Number != low + r - 1) {
      if (misnumbered++ == 0)
        first_misnumbered = "index record " + std::to_string(r) + " should hold message " +
                            std::to_string(low + r - 1) + " but points at message " +
                            std::to_string(m->Header.Number);
    }
  }
  auto more = [](int n) { return n > 1 ? " (and " + std::to_string(n - 1) + " more)" : std::string(); };
  if (outside) out.push_back(first_outside + more(outside));
  if (misnumbered) out.push_back(first_misnumbered + more(misnumbered));
  return out;
}

std::vector<std::string> CheckNode(const std::string& config_path) {
  Problems p;
  platform::RealClock clock;
  serial::NoLink link;
  std::unique_ptr<platform::LocalConsole> console = platform::LocalConsole::Headless();
  Session s(clock, link, *console);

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
  CheckDoorConfig(p, config_path, s.config, at);
  CheckDoorDirectory(p);
  CheckProtocolList(p, config_path, s);

  // The session's own files; without them the host's data cannot be found.
  s.run.DoorUserFilePath = s.config.NodeDirectory + "\\USERS.SYS";
  bool door_files = true;
  try {
    ReadDoorInfoRecord(s);
  } catch (const StartupError& e) {
    p.Add(e);
  }
  try {
    ReadDoorUserFile(s);
  } catch (const StartupError& e) {
    p.Add(e);
    door_files = false;
  }
  try {
    ReadHostConfig(s);
  } catch (const StartupError& e) {
    p.Add(e);
    return p.Take();
  }
  if (door_files) CheckConferenceData(p, s);
  CheckUserFilesAndLog(p, s);
  return p.Take();
}

int RunNodeCheck(const std::string& config_path) {
  std::vector<std::string> problems;
  try {
    problems = CheckNode(config_path);
  } catch (const std::exception& e) {
    problems.push_back(config_path + ": the check stopped: " + e.what());
  }
  for (const std::string& line : problems) std::printf("%s\n", line.c_str());
  if (problems.empty()) {
    std::printf("%s: the node is ready.\n", config_path.c_str());
    return 0;
  }
  std::printf("%s: %zu problem%s; the node is not ready.\n", config_path.c_str(), problems.size(),
              problems.size() == 1 ? "" : "s");
  return 1;
}

}  // namespace satchel
