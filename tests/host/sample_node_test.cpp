// satchel-mkbbs writes a node that the door's own readers take in whole.
#include <gtest/gtest.h>

#include "formats/door_config_file.h"
#include "host/conference_table.h"
#include "host/host_config.h"
#include "host/message_base.h"
#include "host/user_records.h"
#include "host_fixture.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_host_files.h"
#include "session/door_info.h"
#include "session/load_host_data.h"
#include "support/run_command.h"

namespace satchel {
namespace {

using testing::DriveMapping;
using testing::RunCommand;
using testing::ScratchDir;
using testing::HostSession;
namespace sm = sample;

// The sample node is written once by running satchel-mkbbs, and each test then checks a different
// side of it: the tool's printed output, the host data a session loads, the message bases, and the
// user records. The tests share one directory and the tool's output, and those that read the node
// map the drive to that directory first. Since they share it, a test must leave the node as it
// found it.
class SampleNodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ScratchDir;
    // Starts as a failure, so only a status of 0 set by the run can pass.
    int status = -1;
    output = new std::string(RunCommand(std::string(SATCHEL_MKBBS) + " --date 2026-12-22 " + dir->path(), &status));
    ASSERT_EQ(status, 0) << *output;
  }
  static void TearDownTestSuite() {
    delete dir;
    delete output;
  }
  // Static because gtest builds a new fixture object for each test, while the node has to outlive
  // them all.
  static ScratchDir* dir;
  static std::string* output;
};
ScratchDir* SampleNodeTest::dir = nullptr;
std::string* SampleNodeTest::output = nullptr;

TEST_F(SampleNodeTest, PrintsTheDriveAndTheCommand) {
  std::string first = output->substr(0, output->find('\n'));
  EXPECT_EQ(first, "SATCHEL_DRIVE_C=" + dir->path());
  EXPECT_NE(output->find(sm::kConfigPath), std::string::npos);
  // Starts at 0, the reverse of the suite's set-up, so the failure has to come from the run
  // itself.
  int status = 0;
  RunCommand(std::string(SATCHEL_MKBBS) + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);  // no directory given
}

TEST_F(SampleNodeTest, TheDoorLoadsItsHostData) {
  DriveMapping drive(dir->path());
  HostSession hs;
  Session& s = hs.s;
  s.config = ReadDoorConfigFile(sm::kConfigPath);
  ASSERT_EQ(s.config.BbsId, sm::kBbsId);
  // Fatal, because the next line indexes the first entry.
  ASSERT_EQ(s.config.ArchiverTable.size(), 1u);
  EXPECT_EQ(s.config.ArchiverTable[0].pack, "zip -q -j");
  EXPECT_EQ(s.config.TaglineText, sm::kTagline);
  ReadDoorInfo(s);
  EXPECT_EQ(TrimField(s.caller.UserName), sm::kCallerName);
  EXPECT_EQ(s.caller.ConnectRate, sm::kConnectRate);
  EXPECT_EQ(s.caller.PortRate, sm::kPortRate);
  EXPECT_FALSE(s.term.LocalMode);
  EXPECT_TRUE(s.caller.PageBell);
  EXPECT_EQ(s.term.AnsiCapable, 1);

  LoadHostData(s);
  const HostState& h = s.host;
  EXPECT_EQ(s.term.CallerLogOpened, sm::kCallerLog);  // reopened with the host's log path
  EXPECT_NE(hs.link.sent.find("Reading all high/low message numbers..."), std::string::npos);
  EXPECT_EQ(h.Config.UserIndexDir, sm::kUserIndexDir);
  EXPECT_EQ(h.Config.CallerLogPath, sm::kCallerLog);
  EXPECT_EQ(h.Config.ConferenceDataPath, std::string(sm::kConferenceData) + ".@@@");
  EXPECT_EQ(s.config.NodeNumber, sm::kNodeNumber);
  // Fatal, because the loop below indexes the tables by conference.
  ASSERT_EQ(h.ConferenceCount, sm::kConferenceCount);
  EXPECT_EQ(s.caller.SecurityLevel, sm::kCallerSecurity);
  EXPECT_EQ(s.caller.CurrentConference, 1);
  EXPECT_TRUE(s.caller.ReceiveBulletins.on);
  // Year, month, day: 15 December 2026, a week before the --date given to the tool.
  EXPECT_EQ(s.caller.LastVisitDate, "261215");
  EXPECT_EQ(s.packet.ProtocolChoice, 1);
  EXPECT_EQ(s.caller.ProtocolLetter, "Z");
  EXPECT_EQ(s.packet.ProtocolList[1].send, "sz -q");
  EXPECT_EQ(h.DirectoryList.size(), 2u);
  EXPECT_EQ(h.BulletinList, (std::vector<std::string>{sm::kBulletin1, sm::kBulletin2}));
  EXPECT_EQ(h.UploadDirPath, sm::kUploadListing);

  for (const auto& c : sm::kConferences) {
    SCOPED_TRACE(c.Name);
    // The table, last-read and high/low arrays are indexed one above the conference number, the
    // registered and selected flags by the number itself. Conference 3 is thus entry 4 but flag 3.
    int e = c.Number + 1;
    EXPECT_EQ(TrimField(h.ConferenceTable[e].ConfName), c.Name);
    EXPECT_EQ(h.ConfRegistered[c.Number], c.Registered);
    EXPECT_EQ(h.ConfSelected[c.Number], c.Selected);
    EXPECT_EQ(h.ConfLastRead[e], c.LastRead);
    // Fills the high and low numbers of entry e, seen through h because it refers to the same host
    // state.
    ReadMessageRange(s.host, e);
    EXPECT_EQ(h.ConfHighMsg[e], c.High);
    EXPECT_EQ(h.ConfLowMsg[e], c.Low);
    EXPECT_EQ(IsAvailable(s.host, s.caller.SecurityLevel, c.Number), c.Usable);
  }
  // The result is the index of the last entry, not a count: 2 for the three conferences listed.
  // The call must come before ScanList is compared.
  EXPECT_EQ(BuildScanList(s.host, s.caller.SecurityLevel), 2);
  EXPECT_EQ(h.ScanList, (std::vector<int>{0, 1, 3}));
}

TEST_F(SampleNodeTest, TheMainBoardHoldsEveryKindOfMessage) {
  DriveMapping drive(dir->path());
  MessageBaseReader r;
  ASSERT_TRUE(r.Open(sm::kConferences[0].MessagePath));
  ASSERT_EQ(r.IndexRecordCount(), 200);
  int present = 0;
  for (int rec = 1; rec <= 200; ++rec) {
    auto m = r.MessageAtBlock(r.IndexBlock(rec));
    if (!m) continue;
    ++present;
    // Holds because this base starts at message 1; index records count from 1 too.
    EXPECT_EQ(m->Header.Number, rec);
  }
  EXPECT_EQ(present, 199);
  EXPECT_FALSE(r.MessageAtBlock(r.IndexBlock(sm::kMsgRemoved)));

  // Dereferences the lookup unchecked, so use it only for messages that are present, never for
  // kMsgRemoved.
  auto at = [&](std::int32_t n) { return *r.MessageAtBlock(r.IndexBlock(n)); };
  EXPECT_EQ(at(sm::kMsgToCaller).Header.To, sm::kCallerName);
  EXPECT_EQ(at(sm::kMsgToUserMacro).Header.To, "@USER@");
  EXPECT_EQ(at(sm::kMsgPrivateToCaller).Header.Status, '*');
  EXPECT_EQ(at(sm::kMsgPrivateToOther).Header.To, sm::kOtherUser2);
  EXPECT_EQ(at(sm::kMsgPlusStatus).Header.Status, '+');
  EXPECT_EQ(at(sm::kMsgFromCaller).Header.From, sm::kCallerName);
  EXPECT_EQ(at(sm::kMsgReply).Header.Reference, sm::kMsgToCaller);
  auto long_one = at(sm::kMsgLong);
  EXPECT_EQ(long_one.Header.BlockCount, sm::kLongBlocks);
  EXPECT_GE(sm::kLongBlocks, 20);
  // BlockCount includes the header block. With 20 blocks the text has 19 of 128 bytes, and more
  // than 18 * 128 = 2304 must remain after trimming, so the last block is really used.
  EXPECT_GT(TrimField(long_one.Text).size(), (sm::kLongBlocks - 2) * 128u);
  // Byte 0xE3 ends a line in the text, so the tear line must stand on a line of its own.
  EXPECT_NE(at(sm::kMsgTearLine).Text.find("\xE3---\xE3"), std::string::npos);

  MessageBaseReader prog;
  ASSERT_TRUE(prog.Open(sm::kConferences[3].MessagePath));
  // Here the first index record holds message 101, so a record's position is not its message
  // number.
  EXPECT_EQ(prog.MessageAtBlock(prog.IndexBlock(1))->Header.Number, 101);
}

TEST_F(SampleNodeTest, UsersAreFoundAndCanGetMail) {
  DriveMapping drive(dir->path());
  HostSession hs;
  Session& s = hs.s;
  // No door configuration is read in this test, so the node directory is set by hand before the
  // host's configuration is taken.
  s.config.NodeDirectory = sm::kNodeDir;
  TakeHostConfig(s);
  EXPECT_EQ(FindUserByName(s.host, sm::kCallerName), sm::kCallerRecord);
  EXPECT_EQ(FindUserByName(s.host, sm::kOtherUser1), sm::kOtherUser1Record);
  EXPECT_EQ(FindUserByName(s.host, sm::kOtherUser2), sm::kOtherUser2Record);

  ScratchDir copy;  // mark mail in a copy, so the other tests see a clean node
  std::filesystem::copy(dir->path(), copy.path(), std::filesystem::copy_options::recursive);
  // Replaces the first mapping until the test ends. The paths already held in s.host now lead to
  // the copy, which is why the marks are read from there.
  DriveMapping copy_drive(copy.path());
  SetMailWaiting(s.host, sm::kOtherUser2, 3);
  Bytes users = copy.Read("BBS/MAIN/USERS");
  EXPECT_TRUE(hostsim::UserMailWaiting(users, sm::kOtherUser2Record));
  // The caller's record is the control: marking one user must not touch another.
  EXPECT_FALSE(hostsim::UserMailWaiting(users, sm::kCallerRecord));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(copy.Read("BBS/MAIN/USERS.INF"), sm::kOtherUser2Record, 3));
}

}  // namespace
}  // namespace satchel
