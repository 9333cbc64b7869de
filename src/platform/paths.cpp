// DOS paths to native ones: drive letters through SATCHEL_DRIVE_x, and every
// component found case-insensitively, since host files written on DOS name
// their files in whatever case the sysop typed.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace satchel::platform {

namespace {

bool IsDriveSpec(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of dir whose name matches name ignoring case; the first in
// name order, so the same directory always gives the same answer.
std::optional<std::string> FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) hits.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (hits.empty()) return std::nullopt;
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::optional<std::string> DriveRoot(char letter) {
  std::string var = "SATCHEL_DRIVE_";
  var += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const char* v = std::getenv(var.c_str());
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

struct Drive {
  char letter;
  std::string root;  // resolved
};

// The mapped drive the directory lies on; the most specific one when one
// mapped directory lies inside another.
std::optional<Drive> CurrentDrive(const std::string& cwd) {
  std::optional<Drive> best;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto root = DriveRoot(letter);
    if (!root) continue;
    char resolved[PATH_MAX];
    if (::realpath(root->c_str(), resolved) == nullptr) continue;
    std::string r = resolved;
    const bool inside = cwd == r || cwd.rfind(r == "/" ? r : r + "/", 0) == 0;
    if (inside && (!best || r.size() > best->root.size())) best = Drive{letter, r};
  }
  return best;
}

}  // namespace

MappedPath MapPath(std::string_view path) {
  MappedPath out;
  std::string rest;
  std::string base;  // native directory the components are looked up in
  if (IsDriveSpec(path)) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    const auto root = DriveRoot(letter);
    if (!root) {
      out.error = std::string("drive ") + letter + ": is not mapped; set SATCHEL_DRIVE_" + letter;
      return out;
    }
    base = *root;
    rest = std::string(path.substr(2));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (rest.empty() || rest.front() != '/') {
      // "C:NAME" is relative to the drive's current directory, which is the
      // process's one when it lies on that drive.
      const std::string cwd = CurrentDirectory();
      const auto drive = CurrentDrive(cwd);
      if (drive && drive->letter == letter) base = cwd;
    }
  } else {
    rest = std::string(path);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (!rest.empty() && rest.front() == '/') base = "/";
    // "\NAME" is on the current drive, as DOS has it; "/name" is native.
    if (!path.empty() && path.front() == '\\') {
      if (const auto drive = CurrentDrive(CurrentDirectory())) base = drive->root;
    }
  }

  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) parts.emplace_back(rest.substr(i, j - i));
    i = j + 1;
  }

  // Most paths name files that exist in the case given: one lookup of the
  // whole path then gives what the walk below would.
  if (!parts.empty()) {
    std::string exact = base;
    for (const std::string& part : parts) exact = Join(exact, part);
    if (Exists(exact)) {
      out.path = std::move(exact);
      return out;
    }
  }

  std::string current = base;
  bool missing = false;  // once a component is new, the rest are too
  for (const std::string& part : parts) {
    if (part == "." || part == ".." || missing) {
      current = Join(current, part);
      continue;
    }
    std::string candidate = Join(current, part);
    if (Exists(candidate)) {
      current = candidate;
      continue;
    }
    if (auto hit = FindIgnoringCase(current, part)) {
      current = Join(current, *hit);
    } else {
      missing = true;
      current = candidate;
    }
  }
  if (current.empty()) current = ".";
  out.path = current;
  return out;
}

std::string NativePath(std::string_view path) {
  MappedPath m = MapPath(path);
  return m.ok() ? m.path : std::string(path);
}

std::string ResolvedPath(std::string_view path) {
  std::string native = NativePath(path);
  if (native.empty()) native = ".";
  if (native.front() != '/') native = Join(CurrentDirectory(), native);
  // The deepest part that exists, resolved; the rest as given.
  std::string tail;
  for (;;) {
    char resolved[PATH_MAX];
    if (::realpath(native.c_str(), resolved) != nullptr) {
      std::string out = resolved;
      return tail.empty() ? out : Join(out, tail);
    }
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos || native == "/") return Join(native, tail);
    const std::string name = native.substr(slash + 1);
    if (!name.empty()) tail = tail.empty() ? name : Join(name, tail);
    native = slash == 0 ? "/" : native.substr(0, slash);
  }
}

std::string CurrentDirectoryAsDos() {
  const std::string cwd = CurrentDirectory();
  const auto drive = CurrentDrive(cwd);
  if (!drive) return cwd;
  std::string tail = cwd.substr(drive->root.size());
  if (!tail.empty() && tail.front() == '/') tail.erase(0, 1);
  std::replace(tail.begin(), tail.end(), '/', '\\');
  return std::string(1, drive->letter) + ":\\" + tail;
}

}  // namespace satchel::platform
