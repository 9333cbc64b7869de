// End-to-end helpers: a sample node from satchel-mkbbs in a scratch
// directory, and the real door started on it with the caller on a pty.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/pty_caller.h"
#include "support/run_command.h"

namespace satchel::e2e {

using namespace std::chrono_literals;
using test::PtyCaller;

using testing::ReadFile;
using testing::RunCommand;

// Waits for a condition; the deadline only stops a broken run from hanging.
template <typename Pred>
bool Eventually(Pred pred, int tries = 200) {
  for (int i = 0; i < tries; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

// The most threads the process had at any look over the time given.
inline std::size_t MostThreadsOver(pid_t pid, std::chrono::milliseconds time) {
  std::size_t most = 0;
  const auto end = std::chrono::steady_clock::now() + time;
  do {
    std::error_code ec;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      ++count;
    most = std::max(most, count);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return most;
}

class SampleNode {
 public:
  explicit SampleNode(const std::string& flags = "") {
    static int counter = 0;
    root_ = (std::filesystem::temp_directory_path() /
             ("satchel-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                .string();
    std::filesystem::remove_all(root_);
    std::string command = std::string(SATCHEL_MKBBS) + " " + flags + " '" + root_ + "' >/dev/null";
    ok_ = std::system(command.c_str()) == 0;
  }
  ~SampleNode() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& root() const { return root_; }
  std::string DoorDir() const { return root_ + "/DOORS/SATCHEL"; }
  std::string NodeDir() const { return root_ + "/BBS/NODE1"; }
  std::string DoorInfo() const { return NodeDir() + "/PCBOARD.SYS"; }
  std::string DoorUser() const { return NodeDir() + "/USERS.SYS"; }
  std::string CallerLog() const { return root_ + "/BBS/CALLERS"; }
  std::string ScreenDump() const { return root_ + "/screen.txt"; }
  // The configuration file as the sample names it on disk.
  std::string ConfigFile() const {
    for (const auto& e : std::filesystem::directory_iterator(DoorDir())) {
      std::string name = e.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == "satchel.cfg") return e.path().string();
    }
    return DoorDir() + "/satchel.cfg";
  }

  // The door as the BBS starts it, in its own directory, headless; `prefix`
  // runs it (e.g. a shell that sends its stderr elsewhere).
  bool StartDoor(PtyCaller& caller, std::vector<std::string> extra_env = {},
                 const std::string& config = "C:\\DOORS\\SATCHEL\\SATCHEL.CFG",
                 std::vector<std::string> prefix = {}) const {
    std::vector<std::string> env = {"SATCHEL_CONSOLE=none", "SATCHEL_SCREEN_DUMP=" + ScreenDump(),
                                    "SATCHEL_DRIVE_C=" + root_, "SATCHEL_LINK=stdio"};
    for (const std::string& extra : extra_env) {
      std::string name = extra.substr(0, extra.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(extra);
    }
    prefix.push_back(SATCHEL_BINARY);
    prefix.push_back(config);
    return caller.Start(prefix, env, DoorDir());
  }

 private:
  std::string root_;
  bool ok_ = false;
};

// The opening of most end-to-end tests: a sample node, written and checked.
// A suite takes it as its fixture with `using TheSuite = NodeTest;`.
class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(node.ok()); }
  SampleNode node;
};

// utime + stime of a process in clock ticks.
inline long long CpuTicks(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (char c : stat.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Fields after the name start at 3 (state); utime is 14, stime 15.
  if (fields.size() < 13) return -1;
  return std::stoll(fields[11]) + std::stoll(fields[12]);
}

}  // namespace satchel::e2e
