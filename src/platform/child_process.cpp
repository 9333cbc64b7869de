// Child programs without a shell: posix_spawn, stdio wired per ChildStdio,
// signal dispositions reset, and a wait that survives signals.
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool NamesADirectory(std::string_view word) {
  return word.find_first_of("/\\") != std::string_view::npos ||
         (word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0])));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view word) {
  if (word.empty()) return std::nullopt;
  if (NamesADirectory(word)) {
    MappedPath m = MapPath(word);
    if (m.ok() && IsExecutableFile(m.path)) return m.path;
    return std::nullopt;
  }
  const char* env = std::getenv("PATH");
  const std::string path = (env != nullptr && *env != '\0') ? env : "/usr/local/bin:/usr/bin:/bin";
  const std::string lower = Lower(word);
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find(':', i);
    if (j == std::string::npos) j = path.size();
    const std::string dir = path.substr(i, j - i);
    i = j + 1;
    // Relative entries would find programs in the work directory, where a
    // caller's packet is unpacked.
    if (dir.empty() || dir.front() != '/') continue;
    for (const std::string& name : {std::string(word), lower}) {
      const std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                 const ChildStdio& stdio) {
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
  for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  for (int fd : copies)
    if (fd >= 0) ::close(fd);
  if (rc != 0) {
    if (feed >= 0) ::close(feed);
    return -1;
  }

  int status = 0;
  if (feed >= 0) {
    status = WaitFeedingInput(pid, stdio.in, feed);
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

int SpawnAndWait(const std::vector<std::string>& argv, const ChildStdio& stdio) {
  if (argv.empty()) return -1;
  return SpawnProgram(argv.front(), argv, stdio);
}

}  // namespace satchel::platform
