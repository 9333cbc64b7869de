// Every protocol of the sample node's list, both ways, with lrzsz on the
// caller's side: the packet arrives whole and the reply packet is imported.
#include <gtest/gtest.h>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

// Used both for the import to finish and for the door to exit after G.
constexpr auto kUploadEnds = std::chrono::seconds(60);
constexpr char kPressEnter[] = "Press (Enter) ";

// The caller's protocol letter in USERS.SYS, in the user's record and in
// the door's own.
void ChooseProtocol(const SampleNode& node, char letter) {
  // Both copies are changed in one image and written back together, so they cannot disagree. The
  // second offset is counted from the start of the door's own area, which the layout finds from
  // the image itself.
  std::string image = ReadFile(node.DoorUser());
  image[141] = letter;
  image[hostsim::DoorUserLayoutOf(image).app + 10] = letter;
  hostsim::WriteBytes(node.DoorUser(), image);
}

TEST(ProtocolsE2e, EachProtocolOfTheSampleListSendsThePacketAndReceivesTheReply) {
  struct Case {
    char letter;
    std::vector<std::string> receive, send;  // the caller's programs
    bool padded;                             // XMODEM fills the last block
  } cases[] = {
      {'Z', {"rz", "-q", "-y"}, {"sz", "-q", "SATDEMO.REP"}, false},
      {'Y', {"rb", "-q", "-y"}, {"sb", "-q", "SATDEMO.REP"}, false},
      {'X', {"rx", "-q", "SATDEMO.QWK"}, {"sx", "-q", "SATDEMO.REP"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("protocol ") + c.letter);
    // Each protocol gets a new node, so its letter, message numbers and files do not depend on the
    // case before it.
    SampleNode node;
    ASSERT_TRUE(node.ok());
    // The letter is stored before the door starts, as the session itself never chooses a protocol.
    ChooseProtocol(node, c.letter);
    CallerDir dir;
    ASSERT_FALSE(WriteReplyPacket(dir.path(), {TestReply{}}).empty());
    const std::int32_t high = hostsim::ReadMessageBaseBack(BasePath(node, kRegisteredConf)).High;

    PtyCaller caller;
    ASSERT_TRUE(node.StartDoor(caller) && caller.Expect(kPromptText)) << caller.output();
    ASSERT_TRUE(caller.Send("D\r") && caller.Expect(kConfirmPrompt)) << caller.output();
    ASSERT_TRUE(caller.Send("Y\r") && caller.Expect(kTransferPrompt) && caller.Send("\r"));
    EXPECT_EQ(caller.RunOnCallerSide(c.receive, dir.path()), 0);
    ASSERT_TRUE(caller.Expect(kResendPrompt)) << caller.output();
    // The door's own copy is read while it waits at the resend prompt, before N lets it go on.
    const std::string sent = ReadFile(FindInDir(NativeOf(node, sample::kWorkDir), "SATDEMO.QWK"));
    std::string got = ReadFile(FindInDir(dir.path(), "SATDEMO.QWK"));
    ASSERT_FALSE(sent.empty());
    // A packet of 1000 bytes sent in 128-byte blocks arrives as 1024, the last 24 being 0x1A. The
    // tail must hold nothing else before it is cut off. A packet that came too short skips this
    // step and fails the comparison.
    if (c.padded && got.size() > sent.size()) {
      EXPECT_EQ(got.find_first_not_of('\x1A', sent.size()), std::string::npos);
      got.resize(sent.size());
    }
    // Comparing inside EXPECT_TRUE keeps binary packet contents out of a failure message, which
    // gives the two sizes instead.
    EXPECT_TRUE(got == sent) << got.size() << " bytes received of " << sent.size();
    ASSERT_TRUE(caller.Send("N\r") && caller.Expect(kPromptText)) << caller.output();

    caller.TakeOutput();
    ASSERT_TRUE(caller.Send("U\r") && caller.Expect(kStartSending)) << caller.output();
    EXPECT_EQ(caller.RunOnCallerSide(c.send, dir.path()), 0);
    ASSERT_TRUE(caller.Expect(kPressEnter, kUploadEnds)) << caller.output();
    EXPECT_NE(caller.output().find("A total of 1 messages have been imported."), std::string::npos)
        << caller.output();
    ASSERT_TRUE(caller.AnswerEnter(kPromptText) && caller.Send("G\r"));
    EXPECT_EQ(caller.WaitExit(kUploadEnds), 0);
    // The packet held one default reply, addressed to this conference, so High must rise by
    // exactly one.
    EXPECT_EQ(hostsim::ReadMessageBaseBack(BasePath(node, kRegisteredConf)).High, high + 1);
  }
}

}  // namespace
}  // namespace satchel::e2e
