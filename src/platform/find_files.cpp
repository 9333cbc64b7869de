// Find-first/next over a directory with DOS wildcards, the file's date and
// time as DOS showed them (local time), and deleting files and emptying
// directories.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/files.h"

namespace satchel::platform {

namespace {

// "C:\BBS\BLT\BLT*.*" -> ("C:\BBS\BLT", "BLT*.*"); "C:*.*" -> ("C:", "*.*").
std::pair<std::string, std::string> SplitDirectory(std::string_view pattern) {
  // Either separator ends the directory part, so DOS and native paths are both split here.
  const std::size_t slash = pattern.find_last_of("/\\");
  if (slash == std::string_view::npos) {
    if (pattern.size() >= 2 && pattern[1] == ':')
      return {std::string(pattern.substr(0, 2)), std::string(pattern.substr(2))};
    return {"", std::string(pattern)};
  }
  // Keep the root's slash: "\NAME" lies in "\".
  const std::size_t dir_end = (slash == 0 || (slash == 2 && pattern[1] == ':')) ? slash + 1 : slash;
  // For "C:\NAME" the slash is at 2 and dir_end becomes 3, giving "C:\" and "NAME"; without the
  // kept slash the root would turn into the bare drive "C:".
  return {std::string(pattern.substr(0, dir_end)), std::string(pattern.substr(slash + 1))};
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

// An unmappable directory, one that cannot be opened and a pattern nothing matches all give the
// same empty result.
std::vector<FoundFile> FindFiles(std::string_view pattern) {
  std::vector<FoundFile> found;
  auto [dos_dir, name_pattern] = SplitDirectory(pattern);
  // A pattern ending in a slash names a directory but no file.
  if (name_pattern.empty()) return found;
  std::string dir;
  if (!dos_dir.empty()) {
    MappedPath m = MapPath(dos_dir);
    if (!m.ok()) return found;
    dir = m.path;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return found;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !DosWildcardMatch(name_pattern, name)) continue;
    FoundFile f;
    f.name = name;
    f.path = JoinPath(dir, name);
    struct stat st;
    // stat follows links, so a link to a regular file is listed with its target's size and time;
    // directories, dangling links and files gone since readdir are passed over.
    if (::stat(f.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    f.size = static_cast<long long>(st.st_size);
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 0 become 1995 and 1.
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    found.push_back(std::move(f));
  }
  ::closedir(d);
  // readdir promises no order; sorting by name makes the result, and so FindFirst's choice,
  // repeatable.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return found;
}

std::optional<FoundFile> FindFirst(std::string_view pattern) {
  auto found = FindFiles(pattern);
  if (found.empty()) return std::nullopt;
  return found.front();
}

bool FileExists(std::string_view path) {
  MappedPath m = MapPath(path);
  if (!m.ok()) return false;
  struct stat st;
  return ::stat(m.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PathAccess AccessOf(std::string_view path) {
  PathAccess a;
  MappedPath m = MapPath(path);
  struct stat st;
  if (!m.ok()) return a;
  // Asked before stat, which fails on a dangling link: such a path comes back with link set but
  // not exists.
  a.link = ::lstat(m.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (::stat(m.path.c_str(), &st) != 0) return a;
  a.exists = true;
  a.directory = S_ISDIR(st.st_mode);
  // AT_EACCESS tests the effective user, the one that opening a file goes by, instead of the real
  // one.
  a.writable = ::faccessat(AT_FDCWD, m.path.c_str(), W_OK, AT_EACCESS) == 0;
  return a;
}

bool DeleteFile(std::string_view path) {
  MappedPath m = MapPath(path);
  return m.ok() && ::unlink(m.path.c_str()) == 0;
}

// Every entry is looked at through its directory's descriptor and never
// through a link, so nothing outside is reached.
bool EmptyOpenedDirectory(int dfd) {
  // On success the stream owns dfd and closedir closes it; on failure it is closed here, so the
  // caller must not close it either way.
  DIR* d = ::fdopendir(dfd);
  if (d == nullptr) {
    ::close(dfd);
    return false;
  }
  // The names are gathered first, so that nothing is removed while readdir is still walking the
  // directory.
  std::vector<std::pair<std::string, bool>> entries;  // name, is a directory
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // A link to a directory counts as a plain entry, so the link is unlinked and its target left
    // alone.
    const bool directory = ::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    entries.emplace_back(name, directory);
  }
  bool emptied = true;
  for (const auto& [name, directory] : entries) {
    if (directory) {
      // O_NOFOLLOW makes this fail if the name has become a link since it was listed.
      const int sub = ::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // A subdirectory that could not be emptied is left in place, and the loop goes on with the
      // remaining entries.
      if (sub < 0 || !EmptyOpenedDirectory(sub)) {
        emptied = false;
        continue;
      }
    }
    if (::unlinkat(dfd, name.c_str(), directory ? AT_REMOVEDIR : 0) != 0) emptied = false;
  }
  ::closedir(d);  // closes dfd
  return emptied;
}

bool EmptyDirectory(std::string_view dir) {
  MappedPath m = MapPath(dir);
  if (!m.ok()) return false;
  const int dfd = ::open(m.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The directory itself stays; only its contents go.
  return dfd >= 0 && EmptyOpenedDirectory(dfd);
}

}  // namespace satchel::platform
