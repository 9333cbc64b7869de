// A termination request or a hang-up signal while a transfer program runs:
// the door ends the program and everything it started, and logs off as
// for a lost carrier within seconds, writing the host's files.
#include <gtest/gtest.h>
#include <signal.h>

#include <dirent.h>

#include "e2e/download_session.h"
#include "common/bytes.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

using SignalsE2e = NodeTest;

// The door's own lrzsz program: a child of the door named `name`; 0 when
// there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
    if (stat.substr(open + 1, close - open - 1) != name) continue;
    if (std::atoi(stat.c_str() + close + 4) == parent) found = pid;
  }
  ::closedir(proc);
  return found;
}

// Gone, or a zombie about to be reaped by init.
bool Ended(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  return stat.empty() || stat.find(") Z ") != std::string::npos;
}

TEST_F(SignalsE2e, ASignalDuringATransferEndsItAndLogsOffWithinFiveSeconds) {
  struct Case {
    const char* name;
    int signal;
    bool upload;
  } cases[] = {{"SIGTERM while rz waits for the reply packet", SIGTERM, true},
               {"SIGHUP while sz waits to send the packet", SIGHUP, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    AgeFile(node.DoorUser());
    AgeFile(node.DoorInfo());
    const std::string door_info = ReadFile(node.DoorInfo());
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kPromptText)) << caller.output();
    if (c.upload) {
      ASSERT_TRUE(caller.Send("U\r") && caller.Expect(kStartSending)) << caller.output();
      ASSERT_TRUE(caller.Expect("**\x18" "B01")) << caller.output();  // rz asks for the file
    } else {
      ASSERT_TRUE(caller.Send("D\r") && caller.Expect(kConfirmPrompt)) << caller.output();
      ASSERT_TRUE(caller.Send("Y\r") && caller.Expect(kTransferPrompt) && caller.Send("\r"));
      ASSERT_TRUE(caller.Expect("**\x18" "B00")) << caller.output();  // sz offers the file
    }
    const pid_t driver = ChildNamed(caller.pid(), c.upload ? "rz" : "sz");
    ASSERT_GT(driver, 0) << "no transfer program under the door";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(caller.pid(), c.signal), 0);
    EXPECT_EQ(caller.WaitExit(std::chrono::seconds(20)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(Eventually([&] { return Ended(driver); })) << "the transfer program outlived the door";
    EXPECT_EQ(AbnormalEndProblems(node, door_info), "");
    if (!c.upload) {
      EXPECT_EQ(StoredPointers(node), (std::vector<std::int32_t>{150, 30, 0, 140})) << "the packet never arrived";
    }
  }
}

// The caller's last minute runs out while the door's rz waits for a packet
// that never comes: the transfer ends with the minute, not when rz gives up.
TEST_F(SignalsE2e, ATransferEndsWhenTheCallersTimeRunsOut) {
  std::string sys = ReadFile(node.DoorInfo());
  ASSERT_GE(sys.size(), 130u);
  // Minutes used before the door (bytes 55-56): all but two of those allowed
  // (bytes 110-111), so the minute the door starts in is the caller's last.
  PutI16(sys, 54, GetI16(sys, 109) - 2);
  hostsim::WriteBytes(node.DoorInfo(), sys);

  // The door's clock starts 12 s before its minute ends: time for the
  // transfer to start first.
  const auto minute_ends = std::chrono::steady_clock::now() + std::chrono::seconds(12);

  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller, {"SATCHEL_CLOCK_START=10:00:48"}) && caller.Expect(kPromptText))
      << caller.output();
  ASSERT_TRUE(caller.Send("U\r") && caller.Expect(kStartSending)) << caller.output();
  ASSERT_TRUE(caller.Expect("**\x18" "B01")) << caller.output();
  const pid_t driver = ChildNamed(caller.pid(), "rz");
  ASSERT_GT(driver, 0);
  ASSERT_LT(std::chrono::steady_clock::now(), minute_ends) << "the transfer started after the caller's time";

  EXPECT_EQ(caller.WaitExit(std::chrono::seconds(60)), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - minute_ends, std::chrono::seconds(10)) << "rz was waited for";
  EXPECT_TRUE(Eventually([&] { return Ended(driver); }));
  EXPECT_NE(caller.output().find("Sorry, your daily time limit has been exceeded!"), std::string::npos)
      << caller.output();
  EXPECT_NE(ReadFile(node.CallerLog()).find(" Off Abnormally"), std::string::npos);
}

}  // namespace
}  // namespace satchel::e2e
