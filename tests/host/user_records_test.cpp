// Name lookup in the user-name index and the two mail-waiting marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "host/user_records.h"
#include "host_fixture.h"
#include "mkbbs/sim_host_files.h"

namespace satchel {
namespace {

using testing::ScratchDir;
using testing::HostSession;

TEST(NameIndex, OnlyTheWholeNameMatchesAnEntry) {
  Bytes index = hostsim::NameIndexFile(
      {{"JOHN SMITHSON", 7}, {"JOHN SMITH", 3}, {"BIG JOHN SMITH", 9}, {"JOHN SMITH", 4}, {"ANNE OTHER", 40000}});
  const struct {
    const char* name;
    std::optional<std::int32_t> record;
  } cases[] = {
      {"JOHN SMITH", 3},          // not the longer name before it
      {"JOHN SMITH   ", 3},       // trailing blanks of the reply's field
      {"john smith", 3},          // the host keeps names upper case
      {"John Smithson", 7},
      {"BIG JOHN SMITH", 9},
      {"SMITHSON", std::nullopt}, // a part of a name is no name
      {"BIG JOHN", std::nullopt},
      {"JOHN SMITHY", std::nullopt},
      {"ANNE OTHER", 40000},      // record numbers are unsigned 16-bit
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindInNameIndex(index, c.name), c.record);
  }
  EXPECT_EQ(FindInNameIndex(index, std::string_view("JOHN SMITH\0\0", 12)), 3);
  EXPECT_EQ(FindInNameIndex(hostsim::NameIndexFile({{"TOP", 65535}}), "TOP"), 65535);
  // A torn last record is not read.
  EXPECT_EQ(FindInNameIndex(index.substr(0, 27 * 3 + 20), "BIG JOHN SMITH"), 9);
  EXPECT_EQ(FindInNameIndex(index.substr(0, 27 * 2 + 20), "BIG JOHN SMITH"), std::nullopt);
}

TEST(NameIndex, PathGluesPrefixAndInitial) {
  EXPECT_EQ(NameIndexPath("C:\\BBS\\MAIN\\", "SUE"), "C:\\BBS\\MAIN\\PCBNDX.S");
  EXPECT_EQ(NameIndexPath("C:\\BBS\\MAIN", "SUE"), "C:\\BBS\\MAINPCBNDX.S");
  EXPECT_EQ(NameIndexPath("C:\\X\\", "sue"), "C:\\X\\PCBNDX.S");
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
  EXPECT_EQ(FindUserByName(s.host, "ANNE OTHER   "), 2);  // trailing blanks removed
  SetMailWaiting(s.host, "ANNE OTHER", 9);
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
  SetMailWaiting(s.host, "ANNE OTHER", 0);
  ext_after = dir.Read("USERS.INF");
  EXPECT_EQ(static_cast<unsigned char>(ext_after[area]), 1);
  EXPECT_EQ(static_cast<unsigned char>(ext_after[area + 1]), 2);
}

TEST_F(MailWaitingTest, OnlyTheAddresseeIsMarkedWhateverComesFirst) {
  SetMailWaiting(s.host, "JOHN SMITH", 0);
  Bytes u = dir.Read("USERS");
  EXPECT_TRUE(hostsim::UserMailWaiting(u, 1));
  EXPECT_FALSE(hostsim::UserMailWaiting(u, 3));  // JOHN SMITHSON comes first in the index
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(dir.Read("USERS.INF"), 1, 0));
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(dir.Read("USERS.INF"), 3, 0));
}

TEST_F(MailWaitingTest, UnknownNamesChangeNothing) {
  SetMailWaiting(s.host, "ANNE OTHER", 1);  // an earlier find in the same upload
  s.host.MailFlagsUpdated = false;
  Bytes users_before = dir.Read("USERS");
  Bytes ext_before = dir.Read("USERS.INF");
  for (const char* name : {"ZED NOBODY", "ANNE OTHERS", "ANNE", "", "9LIVES"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FindUserByName(s.host, name));
    SetMailWaiting(s.host, name, 1);
    EXPECT_FALSE(s.host.MailFlagsUpdated);
  }
  EXPECT_EQ(dir.Read("USERS"), users_before);
  EXPECT_EQ(dir.Read("USERS.INF"), ext_before);
}

TEST_F(MailWaitingTest, ANameInAnyCaseMarksTheUser) {
  EXPECT_EQ(FindUserByName(s.host, "anne other"), 2);
  SetMailWaiting(s.host, "Anne Other", 3);
  EXPECT_TRUE(s.host.MailFlagsUpdated);
  EXPECT_TRUE(hostsim::UserMailWaiting(dir.Read("USERS"), 2));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(dir.Read("USERS.INF"), 2, 3));
}

// Record numbers are 16 bits, unsigned: a host's users file may hold more
// than 32767 users.
TEST_F(MailWaitingTest, RecordsAbove32767AreReached) {
  constexpr std::uint16_t kRecord = 40000;
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"ZED FARAWAY", kRecord}});
  dir.Write("USERS", hostsim::UsersFile({{"ZED FARAWAY", kRecord}}));
  ext.Users = kRecord;
  dir.Write("USERS.INF", hostsim::ExtendedUserFile(ext));
  SetMailWaiting(s.host, "ZED FARAWAY", 5);
  EXPECT_TRUE(s.host.MailFlagsUpdated);
  EXPECT_TRUE(hostsim::UserMailWaiting(dir.Read("USERS"), kRecord));
  const Bytes info = dir.Read("USERS.INF");
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(info, kRecord, 5));
}

TEST_F(MailWaitingTest, AnUploadsMarksLookEachNameUpOnce) {
  MailWaitingMarks marks;
  marks.Mark(s.host, "ANNE OTHER  ", 1);
  marks.Mark(s.host, "ZED NOBODY", 1);
  EXPECT_TRUE(s.host.MailFlagsUpdated);
  EXPECT_TRUE(marks.Marked("ANNE OTHER", 1));
  EXPECT_TRUE(marks.Marked("Anne Other", 1));  // one name, whatever its case
  EXPECT_FALSE(marks.Marked("ANNE OTHER", 9));
  // The index files go: what was found, and what was not, is remembered.
  ::remove((dir.path() + "/PCBNDX.A").c_str());
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"ZED NOBODY", 1}});
  marks.Mark(s.host, "ANNE OTHER", 9);
  marks.Mark(s.host, "ZED NOBODY", 9);
  const Bytes ext_after = dir.Read("USERS.INF");
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ext_after, 2, 1));
  EXPECT_TRUE(hostsim::ConferenceMailWaiting(ext_after, 2, 9));
  EXPECT_FALSE(hostsim::ConferenceMailWaiting(ext_after, 1, 9));
  EXPECT_TRUE(hostsim::UserMailWaiting(dir.Read("USERS"), 2));
  EXPECT_FALSE(hostsim::UserMailWaiting(dir.Read("USERS"), 1));
}

// An upload's marks read each letter's index once, and find in it what a
// lookup of each name on its own would find.
TEST_F(MailWaitingTest, AnUploadsMarksReadEachNameIndexOnceAndFindWhatALookupFinds) {
  // A fourth user whose entry the host left in mixed case, with a name
  // that fills the field.
  const std::string mixed = "Mary Mixed-Case Longname";
  dir.Write("USERS", hostsim::UsersFile({{"JOHN SMITH", 1}, {"ANNE OTHER", 2}, {"JOHN SMITHSON", 3}, {mixed, 4}}));
  ext.Users = 4;
  dir.Write("USERS.INF", hostsim::ExtendedUserFile(ext));
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"JOHN SMITHS", 2}, {"JOHN SMITH", 1}, {"JOHN SMITH", 2},
                                                  {"ANNE OTHER", 2}, {"ZED ZERO", 0}, {mixed, 4}});
  const char* const names[] = {"JOHN SMITH",  "john smith  ", "JOHN SMITHSON", "JOHN",
                               "ANNE OTHER",  "ZED ZERO",     "NOBODY HERE",   "9LIVES",
                               "",            "Anne Other",   "MARY MIXED-CASE LONGNAME", "MARY MIXED-CASE LONGNAMEX"};
  std::map<std::string, std::optional<std::int32_t>> alone;
  for (const char* name : names) alone[name] = FindUserByName(s.host, name);
  EXPECT_EQ(alone["JOHN SMITH"], 1);  // the first of two entries
  EXPECT_EQ(alone["MARY MIXED-CASE LONGNAME"], 4);

  MailWaitingMarks marks;
  for (const char* name : names) marks.Mark(s.host, name, 1);
  // Every index the marks needed is read now: changed, it changes nothing,
  // for the names looked up already and for a new one alike.
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"JOHN SMITH", 3}, {"ANNE OTHER", 3}, {"NOBODY HERE", 3},
                                                  {"JANE NEW", 3}});
  for (const char* name : names) marks.Mark(s.host, name, 2);
  marks.Mark(s.host, "JANE NEW", 2);
  EXPECT_FALSE(hostsim::UserMailWaiting(dir.Read("USERS"), 3));
  const Bytes info = dir.Read("USERS.INF");
  for (int record = 1; record <= 4; ++record) {
    SCOPED_TRACE(record);
    bool wanted = false;
    for (const auto& [name, found] : alone) wanted = wanted || found == record;
    EXPECT_EQ(hostsim::UserMailWaiting(dir.Read("USERS"), record), wanted);
    EXPECT_EQ(hostsim::ConferenceMailWaiting(info, record, 1), wanted);
    EXPECT_EQ(hostsim::ConferenceMailWaiting(info, record, 2), wanted);
  }
}

TEST_F(MailWaitingTest, RecordsThatDoNotExistAreNotWrittenNorReported) {
  // The index names records that the users file does not hold (or none),
  // and a conference beyond the area; the files must not grow or change in
  // someone else's record, and nothing counts as updated.
  hostsim::WriteNameIndexFiles(dir.path() + "/", {{"GHOST", 9}, {"GONE USER", 0}, {"ANNE OTHER", 2}});
  Bytes users_before = dir.Read("USERS");
  Bytes ext_before = dir.Read("USERS.INF");
  SetMailWaiting(s.host, "GHOST", 1);
  SetMailWaiting(s.host, "GONE USER", 1);
  EXPECT_FALSE(s.host.MailFlagsUpdated);
  EXPECT_EQ(dir.Read("USERS"), users_before);
  EXPECT_EQ(dir.Read("USERS.INF"), ext_before);

  // The users file's mark alone is still a mark.
  SetMailWaiting(s.host, "ANNE OTHER", static_cast<int>(ext.K) * 8);
  EXPECT_TRUE(s.host.MailFlagsUpdated);
  EXPECT_EQ(dir.Read("USERS.INF"), ext_before);
  Bytes u = dir.Read("USERS");
  EXPECT_EQ(u.size(), users_before.size());
  EXPECT_TRUE(hostsim::UserMailWaiting(u, 2));
}

TEST_F(MailWaitingTest, NothingIsReportedWhenTheUserFilesAreMissing) {
  s.host.Config.UsersFilePath = dir / "NO-USERS";
  s.host.Config.UsersInfoPath = dir / "NO-USERS.INF";
  SetMailWaiting(s.host, "ANNE OTHER", 1);
  EXPECT_FALSE(s.host.MailFlagsUpdated);
}

}  // namespace
}  // namespace satchel
