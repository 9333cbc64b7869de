// COPY, CD, X:, REM and ECHO, as the door's command lines and transfer
// batches use them.
#include "platform/command_builtins.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "common/text.h"
#include "platform/files.h"

namespace satchel::platform {

namespace {

// Runs the commands that need no program of their own, in two steps: a command word is first
// turned into one fixed upper-case name, then that name is run with the word as typed and its
// arguments. Output lines go through the caller's sink, and results are 0 for success and 1 for
// failure. Copying collects its sources first, then settles whether the target is a directory, and
// only then copies file by file. Changing directory acts on the whole process, so later relative
// paths follow it.
bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyOneFile(const FoundFile& src, const std::string& target) {
  File in;
  if (!in.Open(src.path, File::Mode::Read)) return false;
  struct stat from, to;
  if (::fstat(in.descriptor(), &from) != 0) return false;
  // Opening the source itself as the target would truncate it.
  if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
    return false;
  File out;
  if (!out.Open(target, File::Mode::Create)) return false;
  constexpr std::size_t kChunk = 1 << 20;
  // The offset moves by a full chunk even after a short one, so the next read starts past the end
  // and comes back empty: 1.5 MiB is read as 1 MiB, 0.5 MiB, then nothing.
  for (long long at = 0;; at += kChunk) {
    const std::string chunk = in.ReadAt(at, kChunk);
    if (chunk.empty()) break;
    if (!out.WriteAt(at, chunk)) return false;
  }
  // DOS COPY keeps the file's date; bulletin stamps are read from it.
  const struct timespec times[2] = {from.st_atim, from.st_mtim};
  ::futimens(out.descriptor(), times);
  return true;
}

}  // namespace

std::optional<std::string> BuiltinName(std::string_view word) {
  const std::string w = UpperAscii(word);
  if (w == "COPY" || w == "ECHO" || w == "REM") return w;
  if (w == "CD" || w == "CHDIR") return std::string("CD");
  // Directories may be glued to the command, but only after a separator or dots, so "CDROM" is
  // still looked up as a program.
  if (w.rfind("CD\\", 0) == 0 || w.rfind("CD..", 0) == 0 || w.rfind("CD/", 0) == 0)
    return std::string("CD");
  if (w == "ECHO.") return std::string("ECHO");
  if (w.size() == 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0])))
    return std::string("DRIVE");
  return std::nullopt;
}

int CopyFiles(std::string_view src, std::string_view dst) {
  std::vector<FoundFile> sources;
  if (HasWildcards(src)) {
    sources = FindFiles(src);
  } else {
    const MappedPath m = MapPath(src);
    if (!m.ok()) return 1;
    if (IsDirectory(m.path)) {
      sources = FindFiles(m.path + "/*.*");
    } else if (FileExists(m.path)) {
      FoundFile one;
      one.path = m.path;
      one.name = m.path.substr(m.path.find_last_of('/') + 1);
      sources.push_back(one);
    }
  }
  if (sources.empty()) return 1;

  const MappedPath target = MapPath(dst.empty() ? std::string_view(".") : dst);
  if (!target.ok()) return 1;
  const bool into_directory = IsDirectory(target.path);
  if (!into_directory) {
    // A trailing slash on a directory that does not exist fails here instead of creating a file;
    // several sources would overwrite one another in a single file.
    const bool names_directory = !dst.empty() && (dst.back() == '\\' || dst.back() == '/');
    if (names_directory || sources.size() > 1) return 1;
  }
  int result = 0;
  for (const FoundFile& f : sources) {
    // An existing file of the same name in another case is replaced, as on DOS.
    const std::string to = into_directory ? NativePath(target.path + "/" + f.name) : target.path;
    // One failed file makes the result 1, yet the remaining files are still tried.
    if (!CopyOneFile(f, to)) result = 1;
  }
  return result;
}

int RunBuiltin(const std::string& name, std::string_view word, const std::vector<std::string>& args,
               const OutputSink& out) {
  if (name == "REM" || name == "DRIVE") return 0;
  if (name == "ECHO") {
    if (UpperAscii(word) == "ECHO.") {
      out("");
      return 0;
    }
    if (args.empty()) return 0;
    if (args.size() == 1 && (UpperAscii(args[0]) == "OFF" || UpperAscii(args[0]) == "ON")) return 0;
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    out(text);
    return 0;
  }
  if (name == "CD") {
    std::string dir;
    if (word.size() > 2 && UpperAscii(word) != "CHDIR") dir = std::string(word.substr(2));
    else if (!args.empty()) dir = args[0];
    if (dir.empty()) {
      out(CurrentDirectoryAsDos());
      return 0;
    }
    const MappedPath m = MapPath(dir);
    if (!m.ok() || ::chdir(m.path.c_str()) != 0) {
      // The cause stays in errno for the interpreter's report.
      const int error = m.ok() ? errno : ENOENT;
      out("Invalid directory");
      errno = error;
      return 1;
    }
    return 0;
  }
  if (name == "COPY") {
    std::vector<std::string> paths;
    for (const std::string& a : args) {
      const std::string u = UpperAscii(a);
      if (u == "/A" || u == "/B" || u == "/V" || u == "/Y" || u == "/-Y") continue;
      paths.push_back(a);
    }
    if (paths.empty() || paths.size() > 2) return 1;
    return CopyFiles(paths[0], paths.size() == 2 ? paths[1] : std::string());
  }
  return 1;
}

}  // namespace satchel::platform
