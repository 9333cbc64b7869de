// The pieces of satchel --check shared by its files: the list of problems
// and the tests of one file, directory or command each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace satchel::nodecheck {

inline std::string LineOf(int n) { return "line " + std::to_string(n); }

// The problems found, one line each. A problem that only follows from one
// already found (a path on a drive reported as not mapped) is listed once,
// indented, under that cause and not counted.
class Problems {
 public:
  void Add(std::string_view file, const std::string& what, const std::string& where = "") {
    std::string line = std::string(file) + ": " + what;
    if (!where.empty()) line += " (" + where + ")";
    Push(std::move(line));
  }
  // A reader's own message already names its file.
  void Add(const StartupError& e) { Push(e.message); }
  // The causes, each followed by its consequences ("  " in front).
  std::vector<std::string> Take();

 private:
  struct Entry {
    std::string line;
    std::string drive;  // "D:" when the cause is that unmapped drive
    std::vector<std::string> consequences;
  };
  void Push(std::string line);
  std::vector<Entry> entries_;
};

// The problems of Take() that are causes, not consequences.
std::size_t CountCauses(const std::vector<std::string>& lines);

// A file the session reads. False (and a problem) when it cannot be.
bool NeedFile(Problems& p, std::string_view file, const std::string& what, const std::string& path,
              const std::string& where);

enum class Use { Read, Write };
// A directory the session reads from, or writes into.
void NeedDirectory(Problems& p, std::string_view file, const std::string& what, const std::string& path,
                   const std::string& where, Use use = Use::Write);

// A command line whose programs the interpreter must find.
void NeedCommand(Problems& p, std::string_view file, const std::string& what, const std::string& line,
                 const std::string& where);

// The host's data once PCBOARD.DAT and USERS.SYS are read: the conference
// data, each conference's base, the current conference's lists. With
// ConferenceCount below 0 (USERS.SYS could not be read) every conference
// the data file holds.
void CheckConferenceData(Problems& p, Session& s);
// The files the upload's mail-waiting marks write, and the caller log.
void CheckUserFilesAndLog(Problems& p, Session& s);

}  // namespace satchel::nodecheck
