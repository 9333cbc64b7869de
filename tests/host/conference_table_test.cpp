// The conference table: records into elements, the current conference's
// lists, message ranges and the usable-conference rule.
#include <gtest/gtest.h>

#include "host/conference_table.h"
#include "host_fixture.h"
#include "session/load_host_data.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_lists.h"
#include "mkbbs/sim_message_base.h"

namespace satchel {
namespace {

using testing::ScratchDir;
using testing::HostSession;

// Conference data, list files and message bases are built by the hostsim writers in a scratch
// directory, read back by the door's code and checked in a session's host state. The fixture sizes
// the tables for three conferences, and a test that needs another number calls Size before it
// fills them. Two ways of indexing meet here: names, paths, public bytes, security levels and
// last-read pointers of conference c are at element c + 1, while registrations and the scan list
// go by c itself. ReadMessageRange takes the element, IsAvailable the conference.
class ConferenceTableTest : public ::testing::Test {
 protected:
  // The members, s among them, are initialised before this body runs, so Size can use the session
  // here.
  ConferenceTableTest() { Size(3); }
  // Replaces the table and the message ranges with blank ones. The public, security, registration
  // and last-read arrays are not touched, so a test that calls this in a loop must set those
  // itself.
  void Size(int n) {
    s.host.ConferenceCount = n;
    s.host.ConferenceTable.assign(static_cast<std::size_t>(n) + 2, {});
    s.host.ConfHighMsg.assign(static_cast<std::size_t>(n) + 1, 0);
    s.host.ConfLowMsg.assign(static_cast<std::size_t>(n) + 1, 0);
  }
  ScratchDir dir;
  HostSession hs;
  // Refers into hs, so it has to stay declared after it.
  Session& s = hs.s;
};

TEST_F(ConferenceTableTest, RecordsFillElementsAndTheCurrentConference) {
  // Each conference gets values of its own, so a field taken from the wrong record shows. The
  // levels come out as -5, 5 and 15, and the negative one proves the field is read as signed.
  std::vector<hostsim::SimConference> confs(3);
  for (int c = 0; c < 3; ++c) {
    confs[c].Name = "CONF" + std::to_string(c);
    confs[c].Public = static_cast<std::uint8_t>(c);
    confs[c].RequiredSecurity = static_cast<std::int16_t>(10 * c - 5);
    confs[c].MessagePath = "C:\\MSGS\\C" + std::to_string(c);
    confs[c].PrivateUploads = c == 1;
    confs[c].UploadDir = "C:\\UP" + std::to_string(c);
    confs[c].BulletinList = "C:\\BLT" + std::to_string(c);
    confs[c].DirList = "C:\\DIR" + std::to_string(c);
  }
  // An odd record size shows each record is read at 2 + R * c.
  std::string path = dir.Write("CNAMES.@@@", hostsim::ConferenceDataFile(confs, 533));
  s.caller.CurrentConference = 2;  // conference 1
  FillConferenceTables(s.host, s.caller.CurrentConference, ReadConferenceData(path, 3));

  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const auto& e = s.host.ConferenceTable[c + 1];
    EXPECT_EQ(e.ConfName, PadField("CONF" + std::to_string(c), 25));
    EXPECT_EQ(e.ConfMessagePath, PadField("C:\\MSGS\\C" + std::to_string(c), 40));
    EXPECT_EQ(s.host.ConfPublic[c + 1], c);
    EXPECT_EQ(s.host.ConfRequiredSecurity[c + 1], 10 * c - 5);
  }
  // These single fields belong to the current conference only, so they must come from the second
  // record.
  EXPECT_EQ(s.host.UploadDirPath, "C:\\UP1");
  EXPECT_TRUE(s.host.PrivateUploads);
  EXPECT_EQ(s.host.BulletinListPath, "C:\\BLT1");
  EXPECT_EQ(s.host.DirListPath, "C:\\DIR1");

  // Last conference 0 is element 1: the first record's fields.
  s.caller.CurrentConference = 1;
  // The second call must overwrite what the first left: PrivateUploads was true for conference 1
  // and has to turn false.
  FillConferenceTables(s.host, s.caller.CurrentConference, ReadConferenceData(path, 3));
  EXPECT_EQ(s.host.DirListPath, "C:\\DIR0");
  EXPECT_FALSE(s.host.PrivateUploads);
}

TEST_F(ConferenceTableTest, NulPaddedFieldsAreTrimmedThenPadded) {
  hostsim::SimConference c;
  c.Name = "MAIN";
  c.MessagePath = "C:\\BBS\\MAIN\\MSGS";
  // The last argument has the writer fill the fields with NULs instead of blanks.
  std::string path = dir.Write("C.@@@", hostsim::ConferenceDataFile({c}, hostsim::kConferenceRecordSize, true));
  auto records = ReadConferenceData(path, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Name, "MAIN");
  Size(1);
  FillConferenceTables(s.host, s.caller.CurrentConference, records);
  // The name is cut to its 4 characters and then padded with 21 blanks to the width of 25; a NUL
  // left in would break the comparison.
  EXPECT_EQ(s.host.ConferenceTable[1].ConfName, "MAIN" + std::string(21, ' '));
}

// The caller always gets as many records as it asked for, blank where the file has no data, so it
// can index them without checking.
TEST_F(ConferenceTableTest, MissingOrShortDataReadsAsBlank) {
  auto none = ReadConferenceData(dir / "NOFILE.@@@", 3);
  ASSERT_EQ(none.size(), 3u);
  EXPECT_EQ(none[2].MessagePath, "");

  hostsim::SimConference c;
  c.Name = "ONLY";
  c.Public = 1;
  std::string path = dir.Write("ONE.@@@", hostsim::ConferenceDataFile({c}));
  auto short_file = ReadConferenceData(path, 3);  // one record where three were promised
  ASSERT_EQ(short_file.size(), 3u);
  EXPECT_EQ(short_file[0].Name, "ONLY");
  EXPECT_EQ(short_file[1].Name, "");
  EXPECT_EQ(short_file[2].Public, 0);

  // The length is given because a plain literal would end at the first NUL. The two bytes are a
  // record size of 0, which puts every record at offset 2, the end of this file.
  std::string zero = dir.Write("ZERO.@@@", std::string("\0\0", 2));
  EXPECT_EQ(ReadConferenceData(zero, 2)[1].Name, "");
}

TEST_F(ConferenceTableTest, DirectoryAndBulletinListsByRecord) {
  std::vector<hostsim::SimDirectory> dirs{{"C:\\FILES\\DIR1", "General"}, {"C:\\FILES\\DIR2", "Utilities"}};
  // Two entries take 192 bytes, 96 each, so the 8 extra bytes are no full entry and must be
  // dropped.
  Bytes list = hostsim::DirectoryListFile(dirs) + Bytes(8, 'x');  // 200 bytes: 2 entries
  ASSERT_EQ(list.size(), 200u);
  auto read = ReadDirectoryList(dir.Write("DIR.LST", list));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].path, "C:\\FILES\\DIR1");
  EXPECT_EQ(read[1].description, "Utilities");

  std::vector<std::string> blts;
  // 105 full entries and a cut one follow each other in the file, so reading has to stop at the
  // cap and not at the end of the data.
  for (int i = 1; i <= 105; ++i) blts.push_back("C:\\GEN\\BLT" + std::to_string(i));
  auto bulletins = ReadBulletinList(dir.Write("BLT.LST", hostsim::BulletinListFile(blts) + "short"));
  ASSERT_EQ(bulletins.size(), 100u);  // the list holds 100
  EXPECT_EQ(bulletins[0], "C:\\GEN\\BLT1");
  EXPECT_EQ(bulletins[99], "C:\\GEN\\BLT100");

  EXPECT_TRUE(ReadDirectoryList(dir / "NONE").empty());
  EXPECT_TRUE(ReadBulletinList("").empty());
}

TEST_F(ConferenceTableTest, LoadConferenceTableShowsProgressAndReadsTheLists) {
  hostsim::SimConference c;
  c.Name = "MAIN";
  // The record itself names the two lists, so they are found only if the current conference's
  // paths were filled in first.
  c.DirList = dir / "DIR.LST";
  c.BulletinList = dir / "BLT.LST";
  dir.Write("DIR.LST", hostsim::DirectoryListFile({{"C:\\D1", "One"}}));
  dir.Write("BLT.LST", hostsim::BulletinListFile({"C:\\B1", "C:\\B2"}));
  s.host.Config.ConferenceDataPath = dir.Write("CNAMES.@@@", hostsim::ConferenceDataFile({c}));
  Size(1);
  // Element 1 is conference 0, the only one in the table.
  s.caller.CurrentConference = 1;
  LoadConferenceTable(s);
  EXPECT_NE(hs.link.sent.find("\r\nReading all high/low message numbers..."), std::string::npos);
  EXPECT_EQ(s.host.ConferenceTable[1].ConfName, PadField("MAIN", 25));
  ASSERT_EQ(s.host.DirectoryList.size(), 1u);
  EXPECT_EQ(s.host.BulletinList.size(), 2u);
}

TEST_F(ConferenceTableTest, ReadMessageRangePullsAPointerBackToTheEnd) {
  hostsim::SimBase base;
  base.LowMessage = 12;
  base.HighMessage = 450;
  hostsim::WriteMessageBase(dir / "MSGS", base);
  // The path is stored padded to 40 as in the real table, so the blanks must be removed before the
  // file is opened.
  s.host.ConferenceTable[2].ConfMessagePath = PadField(dir / "MSGS", 40);
  // Only a pointer above the high number moves: 500 becomes 450. The 0 stays although the lowest
  // message is 12, so a pointer is never raised.
  const struct {
    std::int32_t before, after;
  } cases[] = {{500, 450}, {300, 300}, {450, 450}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    s.host.ConfLastRead[2] = c.before;
    ReadMessageRange(s.host, 2);
    EXPECT_EQ(s.host.ConfHighMsg[2], 450);
    EXPECT_EQ(s.host.ConfLowMsg[2], 12);
    EXPECT_EQ(s.host.ConfLastRead[2], c.after);
  }
}

// With no base the high number is 0, and pulling 77 back to it would lose the caller's place; the
// pointer must survive until the base is there again.
TEST_F(ConferenceTableTest, AMissingBaseHasNoRangeAndKeepsThePointer) {
  s.host.ConferenceTable[1].ConfMessagePath = PadField(dir / "GONE", 40);
  s.host.ConfLastRead[1] = 77;
  ReadMessageRange(s.host, 1);
  EXPECT_EQ(s.host.ConfHighMsg[1], 0);
  EXPECT_EQ(s.host.ConfLastRead[1], 77);
  ReadMessageRange(s.host, 0);   // outside the table: nothing happens
  ReadMessageRange(s.host, 99);
}

// Only a public byte of exactly 1 opens a conference by level, and equal levels are enough.
// Registration opens it whatever the byte and level say.
TEST_F(ConferenceTableTest, UsableByRegistrationOrThePublicRule) {
  const struct {
    const char* what;
    std::int16_t pub, required, level;
    bool registered, usable;
  } cases[] = {
      {"public, level equal", 1, 20, 20, false, true},
      {"public, level below", 1, 20, 19, false, false},
      {"public, below but registered", 1, 20, 19, true, true},
      {"public byte 2", 2, 0, 100, false, false},
      {"public byte 2, registered", 2, 0, 0, true, true},
      {"not public", 0, 0, 100, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Size(1);
    s.host.ConfPublic[1] = c.pub;
    s.host.ConfRequiredSecurity[1] = c.required;
    s.host.ConfRegistered[0] = c.registered;
    s.caller.SecurityLevel = c.level;
    // Asked before BuildScanList, which sets the registration and would make a later answer true
    // for that reason alone.
    EXPECT_EQ(IsAvailable(s.host, s.caller.SecurityLevel, 0), c.usable);
    // The result is the last index of the list: 0 for one conference, -1 for none.
    EXPECT_EQ(BuildScanList(s.host, s.caller.SecurityLevel), c.usable ? 0 : -1);
    EXPECT_EQ(s.host.ConfRegistered[0], c.usable);  // a usable conference is saved as registered
  }
}

TEST_F(ConferenceTableTest, ScanListIsAscendingAndIndexedByConference) {
  // Conference 1 gets neither a public byte nor a registration and conference 3 asks for 21
  // against the caller's 20, so 0, 2 and 4 remain and the last index is 2.
  Size(5);
  s.caller.SecurityLevel = 20;
  s.host.ConfPublic[1] = 1;           // conference 0: public
  s.host.ConfRegistered[2] = true;    // conference 2: registered
  s.host.ConfPublic[4] = 1;           // conference 3: public, level too high
  s.host.ConfRequiredSecurity[4] = 21;
  s.host.ConfPublic[5] = 1;           // conference 4: public
  s.host.ConfRegistered[7] = true;    // beyond the conference count: never scanned
  EXPECT_EQ(BuildScanList(s.host, s.caller.SecurityLevel), 2);
  EXPECT_EQ(s.host.ScanList, (std::vector<int>{0, 2, 4}));
  // A conference that was passed over must not be registered by the scan.
  EXPECT_FALSE(s.host.ConfRegistered[3]);
  // Numbers outside the range are answered with false, so callers need not check them first.
  EXPECT_FALSE(IsAvailable(s.host, s.caller.SecurityLevel, -1));
  EXPECT_FALSE(IsAvailable(s.host, s.caller.SecurityLevel, kMaxConferences + 1));
}

TEST(ConferenceAt, ANumberInsideTheTableOnly) {
  HostState h;
  // Element 0 is a blank placeholder, so conference 0 is MAIN and the last valid number is 1.
  h.ConferenceTable = {{"", ""}, {"MAIN", "C:\\MAIN\\MSGS"}, {"SUPPORT", "C:\\SUP\\MSGS"}};
  struct Case {
    long long conference;
    const char* name;  // nullptr: none
  };
  // The value 1 << 40 has zeros in its low 32 bits: cut to an int before the range check it would
  // become 0 and wrongly find MAIN.
  const Case cases[] = {{0, "MAIN"}, {1, "SUPPORT"}, {2, nullptr}, {-1, nullptr}, {1LL << 40, nullptr}};
  for (const Case& c : cases) {
    const ConferenceEntry* entry = ConferenceAt(h, c.conference);
    ASSERT_EQ(entry != nullptr, c.name != nullptr) << c.conference;
    if (entry != nullptr) {
      EXPECT_EQ(entry->ConfName, c.name);
    }
  }
  EXPECT_EQ(ConferenceAt(HostState{}, 0), nullptr);  // an empty table
}

}  // namespace
}  // namespace satchel
