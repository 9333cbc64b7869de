// Mail-waiting marks for real: the caller uploads replies on the sample
// node, whose user-name index holds look-alike names and a user past
// record 32767; the host's users files are then read back.
#include <gtest/gtest.h>

#include "e2e/download_session.h"
#include "e2e/upload_session.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_host_files.h"

namespace satchel::e2e {
namespace {

using MailWaitingE2e = NodeTest;

constexpr char kMarksUpdated[] = "\r\nMail waiting pointers have been updated!\r\n";
constexpr std::uint16_t kSmithsonRecord = 4;
constexpr std::uint16_t kSmithRecord = 33000;  // above a signed 16-bit number

// JOHN SMITHSON comes before JOHN SMITH in PCBNDX.J; an index entry
// names a user record past the end of the users files.
void WriteLookAlikeUsers(const SampleNode& node) {
  sample::WriteSampleUsers(node.root(), {{"JOHN SMITHSON", kSmithsonRecord, 0}, {"JOHN SMITH", kSmithRecord, 0}});
  hostsim::WriteNameIndexFiles(NativeOf(node, sample::kUserIndexDir), {{"GHOST WRITER", kSmithRecord + 1, 0}});
}

TEST_F(MailWaitingE2e, RepliesMarkTheirAddresseesAndNobodyElse) {
  WriteLookAlikeUsers(node);
  CallerDir dir;
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(ReplyPacket(
      dir.path(), {ReplyTo(kRegisteredConf, "JOHN SMITH", "For you, John", {"Not for your namesake."}),
                   ReplyTo(kProgrammingConf, "anne other", "Lower case", {"Written by a reader in lower case."})}));
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find("A total of 2 messages have been imported."), std::string::npos) << screen;
  EXPECT_NE(screen.find(kMarksUpdated), std::string::npos) << screen;

  const std::string users = ReadFile(NativeOf(node, sample::kUsersFile));
  const std::string info = ReadFile(NativeOf(node, sample::kUsersInfoFile));
  EXPECT_TRUE(hostsim::UserMailWaiting(users, kSmithRecord));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(info, kSmithRecord, kRegisteredConf));
  EXPECT_FALSE(hostsim::UserMailWaiting(users, kSmithsonRecord)) << "the longer name was marked";
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(info, kSmithsonRecord, kRegisteredConf));
  EXPECT_TRUE(hostsim::UserMailWaiting(users, sample::kOtherUser1Record));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(info, sample::kOtherUser1Record, kProgrammingConf));
}

TEST_F(MailWaitingE2e, ANameWithoutARecordToMarkIsNotReportedAsMarked) {
  WriteLookAlikeUsers(node);
  const std::string users_path = NativeOf(node, sample::kUsersFile);
  const std::string info_path = NativeOf(node, sample::kUsersInfoFile);
  const std::string users_before = ReadFile(users_path), info_before = ReadFile(info_path);
  CallerDir dir;
  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen =
      call.Upload(ReplyPacket(dir.path(), {ReplyTo(kRegisteredConf, "GHOST WRITER", "Anybody there?", {"Hello?"})}));
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Mail waiting pointers"), std::string::npos) << screen;
  EXPECT_TRUE(ReadFile(users_path) == users_before);
  EXPECT_TRUE(ReadFile(info_path) == info_before);
}

}  // namespace
}  // namespace satchel::e2e
