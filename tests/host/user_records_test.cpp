// Name lookup in the user-name index and the two mail-waiting marks.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/user_records.h"
#include "host_fixture.h"
#include "mkbbs/sim_host_files.h"

namespace satchel {
namespace {

using testing::ScratchDir;
using testing::HostSession;

TEST(NameIndex, FirstRecordContainingTheWholeNameWins) {
  Bytes index = hostsim::NameIndexFile({{"JOHN SMITHSON", 7}, {"JOHN SMITH", 3}, {"BIG JOHN SMITH", 9}});
  const struct {
    const char* name;
    std::optional<std::int32_t> record;
  } cases[] = {
      {"JOHN SMITH", 7},   // substring of the first record
      {"SMITHSON", 7},     // anywhere in the field
      {"BIG JOHN", 9},
      {"JOHN SMITHY", std::nullopt},
      {"john smith", std::nullopt},  // case-sensitive
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindInNameIndex(index, c.name), c.record);
  }
  // A record number field is signed 16-bit, sign-extended.
  EXPECT_EQ(FindInNameIndex(hostsim::NameIndexFile({{"NEG", -2}}), "NEG"), -2);
  // A torn last record is not read.
  EXPECT_EQ(FindInNameIndex(index.substr(0, 27 * 2 + 20), "BIG JOHN"), std::nullopt);
}

TEST(NameIndex, PathGluesPrefixAndInitial) {
  EXPECT_EQ(NameIndexPath("C:\\BBS\\MAIN\\", "SUE"), "C:\\BBS\\MAIN\\PCBNDX.S");
  EXPECT_EQ(NameIndexPath("C:\\BBS\\MAIN", "SUE"), "C:\\BBS\\MAINPCBNDX.S");
  EXPECT_EQ(NameIndexPath("C:\\X\\", "sue"), "");
  EXPECT_EQ(NameIndexPath("C:\\X\\", "1ST"), "");
  EXPECT_EQ(NameIndexPath("C:\\X\\", ""), "");
}

TEST(ExtendedUserFile, RecordOffsetIsThirtyTwoBit) {
  EXPECT_EQ(ExtendedRecordOffset(2, 300, 150), 44784);
  EXPECT_EQ(ExtendedRecordOffset(2, 300, 1), 84);
  EXPECT_EQ(ExtendedRecordOffset(0, 1000, 32767), 16 + 32766LL * 1000);
}

class MailWaitingTest : public ::testing::Test {
 protected:
  MailWaitingTest() {
    users = {{"JOHN SMITHSON", 3}, {"JOHN SMITH", 1}, {"ANNE OTHER", 2}};
    hostsim::WriteNameIndexFiles(dir.path() + "/", users);
    dir.Write("USERS", hostsim::UsersFile(users));
    ext.Users = 3;
    dir.Write("USERS.INF", hostsim::ExtendedUserFile(ext));
    s.host.Config.UserIndexDir = dir.path() + "/";
    s.host.Config.UsersFilePath = dir / "USERS";
    s.host.Config.UsersInfoPath = dir / "USERS.INF";
  }
  ScratchDir dir;
  std::vector<hostsim::SimUser> users;
  hostsim::ExtendedUserDesc ext;
  HostSession hs;
  Session& s = hs.s;
};

TEST_F(MailWaitingTest, FoundNameGetsBothMarksAndOnlyThose) {
  Bytes users_before = dir.Read("USERS");
  Bytes ext_before = dir.Read("USERS.INF");
  EXPECT_EQ(FindUserByName(s, "ANNE OTHER   "), 2);  // trailing blanks removed
  SetMailWaiting(s, "ANNE OTHER", 9);
  EXPECT_TRUE(s.host.MailFlagsUpdated);

  Bytes users_after = dir.Read("USERS");
  Bytes ext_after = dir.Read("USERS.INF");
  ASSERT_EQ(users_after.size(), users_before.size());
  ASSERT_EQ(ext_after.size(), ext_before.size());
  std::size_t flag = 400 + 100;
  EXPECT_EQ(static_cast<unsigned char>(users_after[flag]), 4);
  users_before[flag] = users_after[flag];
  EXPECT_EQ(users_after, users_before);  // nothing else changed

  // Conference 9: bit 1 of byte 1 of the conference area of record 2.
  std::size_t area = hostsim::ExtendedHeaderSize(ext) + hostsim::ExtendedRecordSize(ext) + ext.F;
  EXPECT_EQ(static_cast<unsigned char>(ext_after[area + 1]), 2);
  ext_before[area + 1] = ext_after[area + 1];
  EXPECT_EQ(ext_after, ext_before);
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ext_after, 2, 9));
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(ext_after, 1, 9));

  // Bits are only ever added.
  SetMailWaiting(s, "ANNE OTHER", 0);
  ext_after = dir.Read("USERS.INF");
  EXPECT_EQ(static_cast<unsigned char>(ext_after[area]), 1);
  EXPECT_EQ(static_cast<unsigned char>(ext_after[area + 1]), 2);
}

TEST_F(MailWaitingTest, TheSubstringRuleMarksTheFirstMatch) {
  SetMailWaiting(s, "JOHN SMITH", 0);
  Bytes u = dir.Read("USERS");
  EXPECT_TRUE(hostsim::UserMailWaiting(u, 3));   // JOHN SMITHSON comes first
  EXPECT_FALSE(hostsim::UserMailWaiting(u, 1));
}

TEST_F(MailWaitingTest, UnknownOrLowerCaseNamesChangeNothing) {
  SetMailWaiting(s, "ANNE OTHER", 1);  // an earlier find in the same upload
  s.host.MailFlagsUpdated = false;
  Bytes users_before = dir.Read("USERS");
  Bytes ext_before = dir.Read("USERS.INF");
  for (const char* name : {"anne other", "ZED NOBODY", "ANNE OTHERS", "", "9LIVES"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FindUserByName(s, name));
    SetMailWaiting(s, name, 1);
    EXPECT_FALSE(s.host.MailFlagsUpdated);
  }
  EXPECT_EQ(dir.Read("USERS"), users_before);
  EXPECT_EQ(dir.Read("USERS.INF"), ext_before);
}

TEST_F(MailWaitingTest, AnUploadsMarksLookEachNameUpOnce) {
  MailWaitingMarks marks;
  marks.Mark(s, "ANNE OTHER  ", 1);
  marks.Mark(s, "ZED NOBODY", 1);
  EXPECT_TRUE(s.host.MailFlagsUpdated);
  EXPECT_TRUE(marks.Marked("ANNE OTHER", 1));
  EXPECT_FALSE(marks.Marked("ANNE OTHER", 9));
  // The index files go: what was found, and what was not, is remembered.
  ::remove((dir.path() + "/PCBNDX.A").c_str());
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"ZED NOBODY", 1}});
  marks.Mark(s, "ANNE OTHER", 9);
  marks.Mark(s, "ZED NOBODY", 9);
  const Bytes ext_after = dir.Read("USERS.INF");
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ext_after, 2, 1));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ext_after, 2, 9));
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(ext_after, 1, 9));
  EXPECT_TRUE(hostsim::UserMailWaiting(dir.Read("USERS"), 2));
  EXPECT_FALSE(hostsim::UserMailWaiting(dir.Read("USERS"), 1));
}

TEST_F(MailWaitingTest, RecordsThatDoNotExistAreNotWritten) {
  // The index names record 9 and a conference beyond the area; the files
  // must not grow or change in someone else's record.
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"GHOST", 9}, {"ANNE OTHER", 2}});
  Bytes users_before = dir.Read("USERS");
  Bytes ext_before = dir.Read("USERS.INF");
  SetMailWaiting(s, "GHOST", 1);
  EXPECT_TRUE(s.host.MailFlagsUpdated);  // the name was found
  SetMailWaiting(s, "ANNE OTHER", static_cast<int>(ext.K) * 8);
  EXPECT_EQ(dir.Read("USERS.INF"), ext_before);
  Bytes u = dir.Read("USERS");
  EXPECT_EQ(u.size(), users_before.size());
  EXPECT_TRUE(hostsim::UserMailWaiting(u, 2));
}

}  // namespace
}  // namespace satchel
