// The shared file of stored replies' fingerprints: what makes two replies
// the same, what another node sees, and a file that is old, cut short or
// damaged.
#include "formats/reply_fingerprints.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "support/fake_clock.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

TEST(ReplyFingerprints, TheSameReplyHowEverItIsSpacedOrCased) {
  const ReplyFingerprint f = FingerprintOf(3, "MARY JONES", "Meeting", "See you\xE3" "at noon.\xE3   ");
  EXPECT_EQ(f, FingerprintOf(3, "  Mary Jones", "Meeting ", "  See   you\r\nat noon.\xE3"));
  const ReplyFingerprint others[] = {
      FingerprintOf(4, "MARY JONES", "Meeting", "See you\xE3" "at noon."),
      FingerprintOf(3, "MARY JONE", "Meeting", "See you\xE3" "at noon."),
      FingerprintOf(3, "MARY JONES", "meeting", "See you\xE3" "at noon."),
      FingerprintOf(3, "MARY JONES", "Meeting", "See you\xE3" "at one."),
      FingerprintOf(3, "MARY JONES", "Meeting", "Seeyou\xE3" "at noon."),
      // The field boundaries count: not just the bytes run together.
      FingerprintOf(3, "MARY JONESMeeting", "", "See you\xE3" "at noon."),
  };
  for (const ReplyFingerprint& o : others) EXPECT_NE(f, o);

  // Blanks anywhere: a doubled one, a CR LF or a tab at every place of a
  // text of a few lines reads as the one space.
  const std::string words =
      "The quick brown fox jumps over the lazy dog\xE3" "and runs off into the woods, where nobody\xE3" "sees it again.";
  const ReplyFingerprint once = FingerprintOf(1, "ALL", "Fox", words);
  for (std::size_t at = 0; at < words.size(); ++at) {
    if (words[at] != ' ' && words[at] != '\xE3') continue;
    for (const char* extra : {" ", "\xE3", "\r\n", "\t"}) {
      std::string spaced = words;
      spaced.insert(at, extra);
      SCOPED_TRACE(spaced);
      EXPECT_EQ(FingerprintOf(1, "ALL", "Fox", spaced), once);
    }
    std::string joined = words;
    joined.erase(at, 1);
    EXPECT_NE(FingerprintOf(1, "ALL", "Fox", joined), once) << joined;
  }
  std::string escaped = words;
  escaped[words.find('\xE3')] = '\x1B';
  EXPECT_NE(FingerprintOf(1, "ALL", "Fox", escaped), once) << "a control byte that is not a blank counts";
}

struct FingerprintsTest : ::testing::Test {
  testing::ScratchDir dir{"satchel-fpr"};
  std::string path = dir.path() + "/SATCHEL.FPR";
  platform::FakeClock clock;
  platform::CalendarDate today{2027, 1, 4};
  std::vector<ReplyFingerprint> some = {FingerprintOf(1, "ALL", "One", "1"), FingerprintOf(3, "BOB", "Two", "2")};

  // What a node finds in the file, and what it had to say about it.
  bool Has(const ReplyFingerprint& f, std::vector<std::string>* problems = nullptr,
           platform::CalendarDate on = {2027, 1, 4}, int days = 90) {
    FingerprintFile file(path, days, on);
    EXPECT_TRUE(file.Lock(clock));
    const bool has = file.Contains(f);
    file.Unlock();
    if (problems) *problems = file.TakeProblems();
    return has;
  }
  void Store(const std::vector<ReplyFingerprint>& fs, platform::CalendarDate on) {
    FingerprintFile file(path, 90, on);
    ASSERT_TRUE(file.Lock(clock));
    ASSERT_TRUE(file.Add(fs));
  }
};

TEST_F(FingerprintsTest, WhatOneNodeStoresTheNextFindsAndANewFileIsSaidSo) {
  FingerprintFile first(path, 90, today);
  ASSERT_TRUE(first.Lock(clock));
  EXPECT_FALSE(first.Contains(some[0]));
  ASSERT_TRUE(first.Add(some));
  first.Unlock();
  const std::vector<std::string> problems = first.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no reply fingerprint file was found; a new one was started"), std::string::npos);

  // Another node, open all along, reads what was added since.
  FingerprintFile other(path, 90, today);
  ASSERT_TRUE(other.Lock(clock));
  EXPECT_TRUE(other.Contains(some[0]) && other.Contains(some[1]));
  const ReplyFingerprint later = FingerprintOf(1, "ALL", "Three", "3");
  other.Unlock();
  ASSERT_TRUE(first.Lock(clock));
  ASSERT_TRUE(first.Add({later}));
  first.Unlock();
  ASSERT_TRUE(other.Lock(clock));
  EXPECT_TRUE(other.Contains(later));
  EXPECT_TRUE(other.TakeProblems().empty());

  // A header, then one record a fingerprint, dated by its day number.
  const std::string bytes = testing::ReadFile(path);
  ASSERT_EQ(bytes.size(), 16u + 3 * 12u);
  EXPECT_EQ(bytes.substr(0, 8), "SATCHFPR");
  EXPECT_EQ(GetU32(bytes, 8), 2u);
  EXPECT_EQ(GetU32(bytes, 12), 0u) << "not yet rewritten";
  EXPECT_EQ(GetU64(bytes, 16), some[0].value);
  EXPECT_EQ(GetU32(bytes, 24), DayNumber(today));
  EXPECT_EQ(GetU64(bytes, 40), later.value);
}

TEST_F(FingerprintsTest, ANodeHoldingTheLockKeepsTheOthersOut) {
  FingerprintFile holder(path, 90, today);
  ASSERT_TRUE(holder.Lock(clock));
  FingerprintFile waiting(path, 90, today);
  EXPECT_FALSE(waiting.Lock(clock)) << "a fake clock's wait ends at once";
  EXPECT_FALSE(waiting.Add(some));
  const std::vector<std::string> problems = waiting.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("stayed locked; replies are stored unchecked"), std::string::npos);
  holder.Unlock();
  EXPECT_TRUE(waiting.Lock(clock));
}

TEST_F(FingerprintsTest, OldFingerprintsAreDroppedAndAnOpenCopyReadsTheRewrite) {
  Store({some[0]}, {2026, 10, 1});
  Store({some[1]}, {2026, 12, 20});
  FingerprintFile open(path, 90, {2026, 12, 20});
  ASSERT_TRUE(open.Lock(clock));
  ASSERT_TRUE(open.Contains(some[0]));
  open.Unlock();

  // 95 days on, the first is too old: the file is rewritten without it.
  std::vector<std::string> problems;
  EXPECT_FALSE(Has(some[0], &problems, {2027, 1, 4}));
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(Has(some[1], nullptr, {2027, 1, 4}));
  const std::string bytes = testing::ReadFile(path);
  ASSERT_EQ(bytes.size(), 16u + 12u);
  EXPECT_EQ(GetU32(bytes, 12), 1u) << "rewritten once";
  EXPECT_EQ(GetU64(bytes, 16), some[1].value);
  // A copy opened before the rewrite reads the file afresh.
  ASSERT_TRUE(open.Lock(clock));
  EXPECT_TRUE(open.Contains(some[1]));
  ASSERT_TRUE(open.Add({FingerprintOf(2, "X", "Y", "Z")}));
  open.Unlock();
  EXPECT_TRUE(Has(FingerprintOf(2, "X", "Y", "Z")));
  EXPECT_TRUE(Has(some[1]));
  EXPECT_FALSE(Has(some[1], nullptr, {2027, 1, 4}, 10)) << "the setting decides how old is too old";
}

TEST_F(FingerprintsTest, ADamagedFileIsStartedAfreshAndACutLineDropped) {
  Store(some, today);
  const std::string whole = testing::ReadFile(path);
  struct Case {
    const char* label;
    std::string bytes;
    bool keeps_first;  // the first fingerprint survives
    const char* problem;
  };
  Bytes bad_day = whole;
  PutI32(bad_day, whole.size() - 4, 0x7FFFFFF0);
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 5), true, "its last record was cut short and is dropped"},
      {"zeros after it", whole + std::string(12, '\0'), false, "a record of it is damaged; it was started afresh"},
      {"a bad date", bad_day, false, "a record of it is damaged"},
      {"not ours", "PK\x03\x04 something else entirely\r\n", false,
       "its header is not a fingerprint file's; it was started afresh"},
      {"the older text form", "SATCHEL REPLY FINGERPRINTS 1 0000000000\r\n20270104 1 " + std::string(32, '0') + "\r\n",
       false, "it is of the older, text form; it was started afresh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    hostsim::WriteBytes(path, c.bytes);
    std::vector<std::string> problems;
    EXPECT_EQ(Has(some[0], &problems), c.keeps_first);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // Whatever it was, the file takes new records again and reads clean.
    Store({some[1]}, today);
    EXPECT_TRUE(Has(some[1], &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

}  // namespace
}  // namespace satchel
