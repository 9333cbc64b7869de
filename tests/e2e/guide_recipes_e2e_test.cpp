// The start scripts of the sysop's guide, taken from docs/SYSOP.md as they
// are printed and run on a sample node the way a host runs them: on a pty,
// with a socket handed on (systemd's way and inetd's), and on a port as
// agetty hands it over.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/door_session.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_files.h"

extern char** environ;

namespace satchel::e2e {
namespace {

using GuideRecipesE2e = NodeTest;

namespace fs = std::filesystem;

// The fenced block of the guide that holds the script `name` (its second
// line is "# /srv/bbs/DOORS/SATCHEL/" + name + ":").
std::string GuideScript(const std::string& name) {
  const std::string guide = ReadFile(std::string(SATCHEL_SOURCE_DIR) + "/docs/SYSOP.md");
  const std::size_t marker = guide.find("#!/bin/sh\n# /srv/bbs/DOORS/SATCHEL/" + name + ":");
  if (marker == std::string::npos) return {};
  return guide.substr(marker, guide.find("```", marker) - marker);
}

// The script written into the node's door directory, ready to run.
std::string InstallScript(const SampleNode& node, const std::string& name) {
  const std::string text = GuideScript(name);
  if (text.empty()) return {};
  const std::string path = node.DoorDir() + "/" + name;
  hostsim::WriteBytes(path, text);
  fs::permissions(path, fs::perms(0755));
  return path;
}

// What the scripts find on PATH: the programs of this build first.
std::string BuildPath() {
  const char* path = std::getenv("PATH");
  return fs::path(SATCHEL_BINARY).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin");
}

std::vector<std::string> ScriptEnv(const SampleNode& node) {
  return {"BBS=" + node.root(), "PATH=" + BuildPath()};
}

// One call through a start script with the caller on a pty as its standard
// input and output (and controlling terminal): welcomed, then G.
void CallOnAPty(const SampleNode& node, const std::string& script) {
  PtyCaller caller;
  ASSERT_TRUE(caller.Start({script}, ScriptEnv(node), "/"));
  ASSERT_TRUE(caller.Expect(kPromptText)) << caller.output();
  EXPECT_NE(Plain(caller.output()).find("Welcome, JOHN!"), std::string::npos) << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  ASSERT_TRUE(caller.Expect("thanks for using")) << caller.output();
  EXPECT_EQ(caller.WaitExit(), 0);
}

TEST_F(GuideRecipesE2e, TheStartScriptRunsTheDoorOnTheHostsPty) {
  const std::string script = InstallScript(node, "node1.sh");
  ASSERT_FALSE(script.empty()) << "no node1.sh in the guide";
  const std::string log_before = ReadFile(node.CallerLog());
  CallOnAPty(node, script);
  EXPECT_GT(ReadFile(node.CallerLog()).size(), log_before.size()) << "the logoff reached the caller log";
}

// The caller's end of a socket: what arrived until `text`, or until the
// time ran out or the door closed its end.
bool ReadUntil(int fd, const std::string& text, std::string& got, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got.find(text) != std::string::npos;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Starts the wrapper with the door's end of a socket pair as systemd hands
// it (descriptor 3, LISTEN_FDS=1, standard input /dev/null) or as inetd
// does (descriptors 0, 1 and 2); returns its pid, the caller's end in *fd.
pid_t StartWrapper(const std::string& script, const SampleNode& node, bool systemd, int* fd) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("PATH=") && !entry.starts_with("LISTEN_") && !entry.starts_with("SATCHEL_"))
      env.push_back(entry);
  }
  for (const std::string& e : ScriptEnv(node)) env.push_back(e);
  if (systemd) env.push_back("LISTEN_FDS=1");
  std::vector<char*> c_env;
  for (std::string& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);
  std::string program = script;
  char* argv[] = {program.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pair[0]);
    if (systemd) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(pair[1], 3);
    } else {
      for (int d = 0; d <= 2; ++d) ::dup2(pair[1], d);
    }
    for (int d = 4; d < 256; ++d) ::close(d);
    ::setsid();
    ::execve(program.c_str(), argv, c_env.data());
    ::_exit(127);
  }
  ::close(pair[1]);
  *fd = pair[0];
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 400; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    ::usleep(50000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST_F(GuideRecipesE2e, TheSocketWrapperServesCallsHandedOnBySystemdAndByInetd) {
  const std::string script = InstallScript(node, "socket-node.sh");
  ASSERT_FALSE(script.empty()) << "no socket-node.sh in the guide";
  // Two calls in a row on one node: the wrapper writes each one's files.
  for (bool systemd : {true, false}) {
    SCOPED_TRACE(systemd ? "systemd" : "inetd");
    int fd = -1;
    const pid_t pid = StartWrapper(script, node, systemd, &fd);
    ASSERT_GT(pid, 0);
    std::string got;
    EXPECT_TRUE(ReadUntil(fd, kPromptText, got)) << got;
    EXPECT_NE(Plain(got).find("Welcome, JOHN!"), std::string::npos) << got;
    ASSERT_EQ(::write(fd, "G\r", 2), 2);
    // The door shuts its end down at logoff.
    EXPECT_FALSE(ReadUntil(fd, "never sent", got));
    EXPECT_NE(got.find("thanks for using"), std::string::npos) << got;
    ::close(fd);
    EXPECT_EQ(WaitFor(pid), 0);
  }
  // Nothing for the sysop reached the caller: the log took the door's stderr.
  EXPECT_TRUE(fs::exists(node.DoorDir() + "/socket-node.log"));
}

TEST_F(GuideRecipesE2e, TheSerialLauncherRunsTheDoorOnThePortItWasGiven) {
  const std::string script = InstallScript(node, "serial-node.sh");
  ASSERT_FALSE(script.empty()) << "no serial-node.sh in the guide";
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    // The port as agetty hands it over: standard input and output, and the
    // controlling terminal.
    CallOnAPty(node, script);
  }
}

}  // namespace
}  // namespace satchel::e2e
