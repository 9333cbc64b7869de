// The ways out of the real door: Q back to the BBS, G off the BBS, a
// hang-up and SIGTERM, each checked in the host's files afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/door_session.h"

namespace satchel::e2e {
namespace {

using LogoffE2e = NodeTest;

// Drives the real door through a pseudo-terminal caller and judges each way out by the files left
// on the node. Each test reads the files it will compare before StartDoor and waits for this
// prompt before it acts. It reads them again only after WaitExit, when the door can no longer be
// writing.
constexpr char kPrompt[] = " Command? ";

TEST_F(LogoffE2e, QReturnsToTheBbs) {
  const std::string sys_before = ReadFile(node.DoorInfo());
  const std::string log_before = ReadFile(node.CallerLog());
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(kPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("Q\r"));
  ASSERT_TRUE(caller.Expect("thanks for using  S a t c h e l")) << caller.output();
  ASSERT_TRUE(caller.Expect("Returning you now to PCBoard: \x1B[1;31mSatchel Demo BBS\r\n\x1B[0m"))
      << caller.output();
  EXPECT_EQ(caller.WaitExit(), 0);

  std::string sys = ReadFile(node.DoorInfo());
  // An ASSERT, since the pieces cut out below rely on the length.
  ASSERT_EQ(sys.size(), sys_before.size());
  // All but the credit minutes (bytes 79-80 counted from 1) as the host wrote them.
  EXPECT_EQ(sys.substr(0, 78), sys_before.substr(0, 78));
  // From 0 the credit is at offsets 78 and 79, so the piece before it ends at 77 and this one
  // starts at 80.
  EXPECT_EQ(sys.substr(80), sys_before.substr(80));
  EXPECT_EQ(sys.substr(78, 2), std::string(2, '\0')) << "no shell, no credit";
  // Going back to the BBS is no logoff, so the caller log gains no line.
  EXPECT_EQ(ReadFile(node.CallerLog()), log_before);
}

TEST_F(LogoffE2e, GLogsOffWithTheShortDoorInfoAndThreeLogLines) {
  const std::string sys_before = ReadFile(node.DoorInfo());
  const std::string log_before = ReadFile(node.CallerLog());
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(kPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  ASSERT_TRUE(caller.Expect("thanks for using  S a t c h e l")) << caller.output();
  EXPECT_EQ(caller.WaitExit(), 0);
  // The goodbye file, as the sysop saw it.
  EXPECT_NE(ReadFile(node.ScreenDump()).find("Come back soon."), std::string::npos) << ReadFile(node.ScreenDump());

  // The host's first 9 bytes stay and 132 spaces follow, 141 bytes in all.
  EXPECT_EQ(ReadFile(node.DoorInfo()), sys_before.substr(0, 9) + std::string(132, ' '));
  std::string log = ReadFile(node.CallerLog());
  // A log line is a fixed 64 bytes, so three add 192; the offsets 64 and 128 below count on that.
  ASSERT_EQ(log.size(), log_before.size() + 3 * 64) << log;
  std::string added = log.substr(log_before.size());
  EXPECT_EQ(added.substr(0, 20), "      Minutes Used: ");
  std::string second = added.substr(64, 64);
  EXPECT_NE(second.find(") (1) JOHN SAMPLE Off Normally "), std::string::npos) << second;
  // 62 characters of text and CR LF make up the 64.
  EXPECT_EQ(second.substr(62), "\r\n");
  EXPECT_EQ(added.substr(128), std::string(62, '*') + "\r\n");
  EXPECT_EQ(caller.output().find("Returning you now"), std::string::npos);
}

TEST_F(LogoffE2e, HangUpAndSigtermEndTheSessionAbnormallyButSaveEverything) {
  for (bool sigterm : {false, true}) {
    const char* name = sigterm ? "SIGTERM" : "hang-up";
    // A new node for each round, hiding the fixture's: the hang-up has already changed the files
    // that the SIGTERM round compares.
    SampleNode node;
    ASSERT_TRUE(node.ok());
    const std::string users_before = ReadFile(node.DoorUser());
    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller));
    ASSERT_TRUE(caller.Expect(kPrompt)) << name << ": " << caller.output();
    if (sigterm) {
      ASSERT_EQ(::kill(caller.pid(), SIGTERM), 0);
    } else {
      caller.HangUp();
    }
    // Status 0 shows that the door ended by itself; the signal did not simply kill it.
    EXPECT_EQ(caller.WaitExit(), 0) << name;

    std::string log = ReadFile(node.CallerLog());
    EXPECT_NE(log.find(") (1) JOHN SAMPLE Off Abnormally"), std::string::npos) << name << ": " << log;
    // No line may be cut short, even when the session breaks off.
    EXPECT_EQ(log.size() % 64, 0u) << name;
    EXPECT_NE(ReadFile(node.DoorUser()), users_before) << name << ": USERS.SYS written";
    // 141 is the length of the short form that G leaves: 9 + 132.
    EXPECT_EQ(ReadFile(node.DoorInfo()).size(), 141u) << name;
    std::string screen = ReadFile(node.ScreenDump());
    // Neither the sysop's screen nor the caller gets the goodbye, so both are searched.
    EXPECT_EQ(screen.find("thanks for using"), std::string::npos) << name << ": " << screen;
    EXPECT_EQ(screen.find("Come back soon."), std::string::npos) << name << ": " << screen;
    EXPECT_EQ(caller.output().find("thanks for using"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace satchel::e2e
