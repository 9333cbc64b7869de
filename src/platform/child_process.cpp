// Child programs without a shell: posix_spawn, stdio wired per ChildStdio,
// signal dispositions reset, and a wait that survives signals.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/child_input_relay.h"
#include "platform/files.h"

extern char** environ;

namespace satchel::platform {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool NamesADirectory(std::string_view word) {
  return word.find_first_of("/\\") != std::string_view::npos ||
         (word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0])));
}

// "C:\X", "\X" or "/x": the same file whatever the current directory is.
bool IsAbsoluteWord(std::string_view word) {
  if (!word.empty() && (word[0] == '/' || word[0] == '\\')) return true;
  return word.size() >= 3 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':' &&
         (word[2] == '\\' || word[2] == '/');
}

bool EndsWithBat(std::string_view word) {
  if (word.size() < 4) return false;
  std::string tail(word.substr(word.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".BAT";
}

bool HasExtension(std::string_view word) {
  const std::size_t slash = word.find_last_of("/\\:");
  const std::size_t dot = word.find_last_of('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The word in one place it may be: as a program (as written, then in lower
// case), else as a batch file, NAME.BAT for a name without an extension,
// found case-blind as DOS names are. `at` turns a name into a native path.
template <typename At>
std::optional<FoundCommand> FindAs(std::string_view word, At at) {
  const bool bat = EndsWithBat(word);
  if (!bat) {
    for (const std::string& name : {std::string(word), Lower(word)})
      if (const std::string path = at(name); IsExecutableFile(path)) return FoundCommand{path, false};
  }
  if (!bat && HasExtension(word)) return std::nullopt;
  const MappedPath batch = MapPath(at(bat ? std::string(word) : std::string(word) + ".BAT"));
  if (batch.ok() && IsRegularFile(batch.path)) return FoundCommand{batch.path, true};
  return std::nullopt;
}

}  // namespace

const int kFileLimitStatus = 128 + SIGXFSZ;

// The lookup rule: a command word is a built-in (handled before this), an
// absolute or drive path that the door or the sysop wrote, or a name found
// in the absolute PATH entries. The current directory, relative paths and
// relative PATH entries are never searched: the work directory holds files
// the caller sent, and a caller's SCROLL.BAT or UNZIP.BAT must never run.
std::optional<FoundCommand> FindCommand(std::string_view word) {
  if (word.empty()) return std::nullopt;
  if (NamesADirectory(word)) {
    if (!IsAbsoluteWord(word)) return std::nullopt;
    return FindAs(word, [](const std::string& name) {
      const MappedPath m = MapPath(name);
      return m.ok() ? m.path : std::string();
    });
  }
  const char* env = std::getenv("PATH");
  const std::string path = (env != nullptr && *env != '\0') ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find(':', i);
    if (j == std::string::npos) j = path.size();
    const std::string dir = path.substr(i, j - i);
    i = j + 1;
    if (dir.empty() || dir.front() != '/') continue;
    if (auto found = FindAs(word, [&dir](const std::string& name) { return dir + "/" + name; })) return found;
  }
  return std::nullopt;
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                 const ChildStdio& stdio, const ChildControl& control) {
  if (program.empty() || argv.empty()) return -1;

  // Copies above the standard descriptors first, so that wiring one never
  // clobbers another's source (say the line is fd 1 and goes to stdin).
  const int sources[3] = {stdio.in, stdio.out, stdio.err};
  int copies[3] = {-1, -1, -1};
  int feed = -1;
  if (stdio.relay_pty_input && IsPseudoTerminal(stdio.in)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      copies[0] = ends[0];
      feed = ends[1];
    }
  }
  for (int k = 0; k < 3; ++k)
    if (copies[k] < 0 && sources[k] >= 0) copies[k] = ::fcntl(sources[k], F_DUPFD_CLOEXEC, 10);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int k = 0; k < 3; ++k) {
    if (copies[k] >= 0)
      posix_spawn_file_actions_adddup2(&actions, copies[k], k);
    else
      posix_spawn_file_actions_addopen(&actions, k, "/dev/null", O_RDWR, 0);
  }

  // The door ignores SIGPIPE and catches SIGHUP/SIGTERM; its children get
  // the ordinary dispositions back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGCHLD, SIGXFSZ}) sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  // A session of its own makes the child a process group that can be ended
  // whole, and one that no terminal stops for reading or writing.
  if (control.end_now) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  // The child takes the door's file-size limit with it; the door's own is
  // put back as soon as the child has started.
  rlimit saved{};
  bool limited = false;
  if (control.max_file_size > 0 && ::getrlimit(RLIMIT_FSIZE, &saved) == 0) {
    rlimit lower = saved;
    const auto wanted = static_cast<rlim_t>(control.max_file_size);
    if (lower.rlim_cur == RLIM_INFINITY || wanted < lower.rlim_cur) lower.rlim_cur = wanted;
    limited = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  if (limited) ::setrlimit(RLIMIT_FSIZE, &saved);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  for (int fd : copies)
    if (fd >= 0) ::close(fd);
  if (rc != 0) {
    if (feed >= 0) ::close(feed);
    return -1;
  }

  int status = 0;
  if (feed >= 0 || control.end_now) {
    status = WaitFeedingInput(pid, feed >= 0 ? stdio.in : -1, feed, control.end_now);
    if (status < 0) return -1;
  } else {
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int SpawnAndWait(const std::vector<std::string>& argv, const ChildStdio& stdio,
                 const ChildControl& control) {
  if (argv.empty()) return -1;
  return SpawnProgram(argv.front(), argv, stdio, control);
}

}  // namespace satchel::platform
