// New bulletins by their file dates, and their copies in the packet.
#include "packet/bulletins.h"

#include "host/new_bulletins.h"
#include "mkbbs/sim_files.h"
#include "packet_fixture.h"
#include "session/startup.h"

namespace satchel {
namespace {

// The stamp is ten digits, year to minute with a two-digit year, so comparing two stamps as text
// compares their times. A missing file gives ten zeros and a caller with no stored visit an empty
// string, which sorts before even the zeros.
TEST(BulletinStamps, DigitsOfDateAndTime) {
  platform::FoundFile f;
  f.year = 2026;
  f.month = 3;
  f.day = 5;
  f.hour = 9;
  f.minute = 7;
  EXPECT_EQ(BulletinStamp(&f), "2603050907");
  EXPECT_EQ(BulletinStamp(nullptr), "0000000000");
  EXPECT_EQ(VisitStamp("260305", "09:07"), "2603050907");
  EXPECT_EQ(VisitStamp("", ""), "");
}

class BulletinTest : public testing::PacketTest {
 protected:
  // Bulletins 1..3 dated 2026-03-05 at 09:06, 09:07 and 09:08; 4 is missing.
  BulletinTest() {
    for (int i = 1; i <= 3; ++i) {
      const auto path = root / ("BLT" + std::to_string(i));
      hostsim::WriteBytes(path, "Bulletin " + std::to_string(i) + "\r\n");
      // 5 + i gives minutes 6, 7 and 8, so a visit at 09:07 has one bulletin before it, one in the
      // same minute and one after.
      hostsim::SetFileTime(path, 2026, 3, 5, 9, 5 + i);
      s.host.BulletinList.push_back(path.string());
    }
    // Listed but not written to disk, so the check meets a path without a file.
    s.host.BulletinList.push_back((root / "BLT4").string());
  }

  std::vector<int> NewNumbers() {
    std::vector<int> numbers;
    for (const NewBulletin& b : s.packet.NewBulletinList) numbers.push_back(b.number);
    return numbers;
  }
};

TEST_F(BulletinTest, NewerThanTheLastVisitStrictly) {
  struct Case {
    const char* date;
    const char* time;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"", "", {1, 2, 3, 4}},            // first visit: everything, missing ones too
      {"260305", "09:07", {3}},          // the same minute is not newer
      {"260305", "09:05", {1, 2, 3}},
      {"260304", "23:59", {1, 2, 3}},
      {"260306", "00:00", {}},
  };
  // The cases share one session, so each check must replace the list of the one before, not add to
  // it.
  for (const Case& c : cases) {
    s.caller.LastVisitDate = c.date;
    s.caller.LastVisitTime = c.time;
    CheckNewBulletins(s);
    EXPECT_EQ(NewNumbers(), c.expected) << c.date << " " << c.time;
  }
  EXPECT_EQ(s.packet.NewBulletinList.size(), 0u);
}

TEST_F(BulletinTest, NoBulletinListMeansNone) {
  s.host.BulletinList.clear();
  // A leftover entry shows that the list is emptied even when there is nothing to look at.
  s.packet.NewBulletinList.push_back({"OLD", 1});
  CheckNewBulletins(s);
  EXPECT_TRUE(s.packet.NewBulletinList.empty());
}

TEST_F(BulletinTest, AtMostOneHundredNewBulletins) {
  s.host.BulletinList.assign(120, s.host.BulletinList[0]);
  CheckNewBulletins(s);
  ASSERT_EQ(s.packet.NewBulletinList.size(), kMaxNewBulletins);
  // Numbers are places in the bulletin list counted from 1, so a last number of 100 means the
  // first hundred were kept and the other twenty dropped.
  EXPECT_EQ(s.packet.NewBulletinList.back().number, 100);
}

TEST_F(BulletinTest, CopiesAsNumberedFilesAndMissingOnesQuietly) {
  CheckNewBulletins(s);  // first visit: 1, 2, 3 and the missing 4
  // The copy works from the list the check has just filled, so the check must run first.
  CopyNewBulletins(s);
  EXPECT_EQ(testing::ReadFile(work / "BLT-0.1"), "Bulletin 1\r\n");
  EXPECT_EQ(testing::ReadFile(work / "BLT-0.3"), "Bulletin 3\r\n");
  EXPECT_FALSE(testing::fs::exists(work / "BLT-0.4"));
}

}  // namespace
}  // namespace satchel
