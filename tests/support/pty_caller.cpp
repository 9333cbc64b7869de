// A caller on a pseudo-terminal for end-to-end tests.
#include "support/pty_caller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

extern char** environ;

namespace satchel::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

int RemainingMs(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The path execve needs, found before fork so the child only calls
// async-signal-safe functions.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return name;
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

// Whether the program's main thread is blocked in a poll that can wait, as
// /proc tells; a poll with no timeout only peeks. Empty when it cannot be
// read.
std::optional<bool> BlockedInPoll(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/syscall").c_str(), "r");
  if (f == nullptr) return std::nullopt;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return std::nullopt;
  long number = -1;
  unsigned long timeout = 0;  // poll's third argument
  if (std::sscanf(line, "%ld %*x %*x %lx", &number, &timeout) != 2) return false;  // "running"
#ifdef SYS_poll
  if (number == SYS_poll) return timeout != 0;
#endif
#ifdef SYS_ppoll
  if (number == SYS_ppoll) return true;
#endif
  return false;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& x : extra) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// In the forked child: the test process may have changed signal handling
// (the door's own tests ignore SIGPIPE), which exec would pass on.
void ResetSignals() {
  for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void CloseFrom(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  for (int fd = first; fd < 1024; ++fd) close(fd);
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for a child until the deadline, then kills it. -1 on timeout.
int ReapBy(pid_t pid, SteadyClock::time_point deadline, const std::function<void()>& meanwhile) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return DecodeStatus(status);
    if (r < 0 && errno != EINTR) return -1;
    if (SteadyClock::now() >= deadline) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    meanwhile();
  }
}

}  // namespace

PtyCaller::PtyCaller() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  // ptsname_r, not ptsname: callers made on several threads at once would
  // read each other's name out of ptsname's one static buffer, and open
  // another caller's terminal.
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0) {
    close(master_);
    master_ = -1;
    return;
  }
  slave_path_ = name;
  slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    close(master_);
    master_ = -1;
    return;
  }
  termios t{};
  if (tcgetattr(slave_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(slave_, TIOCSWINSZ, &ws);
}

PtyCaller::~PtyCaller() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool PtyCaller::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cwd) {
  if (!ok() || slave_ < 0 || pid_ > 0 || argv.empty()) return false;
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return false;
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = MergedEnvironment(env);
  std::vector<char*> c_args = CStrings(args);
  std::vector<char*> c_env = CStrings(envs);

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ResetSignals();
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
    CloseFrom(3);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    execve(program.c_str(), c_args.data(), c_env.data());
    _exit(127);
  }
  pid_ = pid;
  // Only the program holds the slave now: its exit and the caller's
  // hang-up are then seen on each side.
  close(slave_);
  slave_ = -1;
  return true;
}

bool PtyCaller::Pump(Ms wait) {
  if (master_ < 0 || eof_) return false;
  pollfd p{master_, POLLIN, 0};
  int r = poll(&p, 1, static_cast<int>(wait.count()));
  if (r <= 0) return r == 0 || errno == EINTR;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  eof_ = true;  // EIO: no one holds the slave any more
  return false;
}

bool PtyCaller::Send(std::string_view bytes) {
  auto deadline = SteadyClock::now() + kDefaultTimeout;
  std::size_t off = 0;
  while (off < bytes.size()) {
    if (master_ < 0 || eof_ || SteadyClock::now() >= deadline) return false;
    pollfd p{master_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) Pump(Ms(0));
    if (p.revents & POLLOUT) {
      ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
      if (n > 0) off += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
    if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) return false;
  }
  return true;
}

bool PtyCaller::SendSlowly(std::string_view bytes, Ms gap) {
  for (char c : bytes) {
    if (!Send(std::string_view(&c, 1))) return false;
    ReadFor(gap);
  }
  return true;
}

bool PtyCaller::Expect(std::string_view text, Ms timeout) {
  auto deadline = SteadyClock::now() + timeout;
  for (;;) {
    std::size_t at = output_.find(text, mark_);
    if (at != std::string::npos) {
      mark_ = at + text.size();
      return true;
    }
    int left = RemainingMs(deadline);
    if (left == 0 || !Pump(Ms(left < 100 ? left : 100))) {
      // The program may have sent its last bytes just before leaving.
      if (output_.find(text, mark_) == std::string::npos) return false;
    }
  }
}

void PtyCaller::ReadFor(Ms duration) {
  auto deadline = SteadyClock::now() + duration;
  while (SteadyClock::now() < deadline) {
    int left = RemainingMs(deadline);
    if (!Pump(Ms(left))) break;
  }
}

bool PtyCaller::AnswerEnter(std::string_view next, Ms timeout) {
  return WaitUntilWaiting() && Send("\r") && Expect(next, timeout);
}

bool PtyCaller::WaitUntilWaiting(Ms timeout) {
  auto deadline = SteadyClock::now() + timeout;
  int seen = 0;  // twice in a row: a peek could be caught once
  while (SteadyClock::now() < deadline) {
    const std::optional<bool> blocked = BlockedInPoll(pid_);
    if (!blocked) break;
    seen = *blocked ? seen + 1 : 0;
    if (seen == 2) return true;
    if (!Pump(Ms(2))) return false;
  }
  ReadFor(Ms(300));
  return !eof_ && master_ >= 0;
}

std::string PtyCaller::TakeOutput() {
  Pump(Ms(0));
  std::string out;
  out.swap(output_);
  mark_ = 0;
  return out;
}

void PtyCaller::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

int PtyCaller::WaitExit(Ms timeout) {
  if (pid_ <= 0) return exit_status_;
  exit_status_ = ReapBy(pid_, SteadyClock::now() + timeout, [this] {
    if (!Pump(Ms(10))) poll(nullptr, 0, 10);
  });
  pid_ = -1;
  // What it sent just before it ended is still waiting on the master.
  while (master_ >= 0 && !eof_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !Pump(Ms(0))) break;
  }
  return exit_status_;
}

int PtyCaller::RunOnCallerSide(const std::vector<std::string>& argv, const std::string& cwd, Ms timeout) {
  if (master_ < 0 || eof_ || argv.empty()) return -1;
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return -1;
  std::vector<std::string> args = argv;
  std::vector<char*> c_args = CStrings(args);

  // The program speaks on pipes that this process relays to the master, as
  // a remote caller's modem would: on the master itself its terminal
  // settings would be the door side's too, and its flush at exit would
  // throw away the last bytes the door's program waits for.
  int to_program[2] = {-1, -1};
  int from_program[2] = {-1, -1};
  if (pipe2(to_program, O_CLOEXEC) != 0) return -1;
  if (pipe2(from_program, O_CLOEXEC) != 0) {
    close(to_program[0]);
    close(to_program[1]);
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    ResetSignals();
    dup2(to_program[0], 0);
    dup2(from_program[1], 1);
    CloseFrom(3);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    execv(program.c_str(), c_args.data());
    _exit(127);
  }
  close(from_program[1]);
  if (pid < 0) {
    for (int fd : {to_program[0], to_program[1], from_program[0]}) close(fd);
    return -1;
  }
  const int master_flags = fcntl(master_, F_GETFL);
  // Not the program's own stdin: it reads that blocking.
  for (int fd : {master_, to_program[1], from_program[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

  const auto deadline = SteadyClock::now() + timeout;
  std::string for_line, for_program;
  bool program_talks = true;
  auto write_some = [](int fd, std::string& pending) {
    ssize_t n = write(fd, pending.data(), pending.size());
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
  };
  // Until the program closes its output, and then until its last bytes are
  // on the line; a line that is gone hears nothing more.
  while (SteadyClock::now() < deadline) {
    if (eof_) for_line.clear();
    if (!program_talks && for_line.empty()) break;
    const short from_line = program_talks ? POLLIN : 0;
    pollfd p[3] = {{from_program[0], static_cast<short>(program_talks ? POLLIN : 0), 0},
                   {eof_ ? -1 : master_, static_cast<short>(from_line | (for_line.empty() ? 0 : POLLOUT)), 0},
                   {to_program[1], static_cast<short>(for_program.empty() ? 0 : POLLOUT), 0}};
    if (poll(p, 3, 100) < 0 && errno != EINTR) break;
    char buf[4096];
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(from_program[0], buf, sizeof buf);
      if (n > 0) for_line.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) program_talks = false;
    }
    // A hang-up can come with the door's last bytes still to be read.
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) for_program.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) eof_ = true;  // no one holds the slave
    }
    if (p[1].revents & POLLOUT) write_some(master_, for_line);
    // The door's last bytes ("OO") may come just before its side hangs up.
    if (!for_program.empty()) write_some(to_program[1], for_program);
    // A line that hung up is a lost carrier to the program: its input ends,
    // so it does not wait out its tries for bytes that can no longer come.
    if (eof_ && for_program.empty() && to_program[1] >= 0) {
      close(to_program[1]);
      to_program[1] = -1;
    }
  }
  const int status = ReapBy(pid, deadline, [] { poll(nullptr, 0, 10); });
  // What came from the line after the program's last read was meant for
  // the caller: the door is already talking again.
  fcntl(to_program[0], F_SETFL, fcntl(to_program[0], F_GETFL) | O_NONBLOCK);
  for (;;) {
    char buf[4096];
    ssize_t n = read(to_program[0], buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<std::size_t>(n));
  }
  output_ += for_program;
  for (int fd : {to_program[0], to_program[1], from_program[0]})
    if (fd >= 0) close(fd);
  fcntl(master_, F_SETFL, master_flags);
  return status;
}

}  // namespace satchel::test
