// Timing helpers: medians, timed child programs, warming the page cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "bench/bench.h"

// Supplies the clock arithmetic, child processes and file preparation that the rows are built on.
// RunTimed starts a program, waits for it and gives its wall time, throwing unless it exits with
// 0, so a failed program never yields a time. WarmFiles is meant to run before a timed part, so
// that disk reads do not decide the result. The tree and size helpers report trouble differently:
// MakeTree throws, FileSize returns -1 and RemoveTree stays silent.
extern char** environ;

namespace satchel::bench {

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. 1, 2, 9 gives 2; 1, 2, 4, 9 gives
// (2 + 4) / 2 = 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double RunTimed(const std::vector<std::string>& argv, const std::string& stdout_path,
                struct rusage* usage, const std::string& cwd) {
  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the spawn; the cast only meets the
  // signature, as posix_spawnp does not write to them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path.empty() ? "/dev/null" : stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  // Started before the spawn, so the cost of creating the process is part of the time.
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  // The error comes back as the return value, not through errno.
  const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  struct rusage ru {};
  // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
  while (wait4(pid, &status, 0, &ru) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost " + argv[0]);
  }
  const double seconds = SecondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  if (usage != nullptr) *usage = ru;
  return seconds;
}

void WarmFiles(const std::vector<std::string>& paths) {
  std::vector<char> buffer(1 << 20);
  for (const std::string& p : paths) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    // A file that cannot be opened is skipped; warming is only preparation.
    if (fd < 0) continue;
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
}

long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void MakeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

}  // namespace satchel::bench
