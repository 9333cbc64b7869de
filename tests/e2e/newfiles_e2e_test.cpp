// Bulletins and the new-files list for real: a caller who wants both gets
// the bulletins changed since the last visit and the uploads listed from
// that day on, inside the packet that rz receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "e2e/download_session.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_lists.h"

namespace satchel::e2e {
namespace {

using NewFilesE2e = NodeTest;

namespace chr = std::chrono;

// The sample dates its files this many days before today (local time).
chr::year_month_day DaysAgo(int days) {
  // The local calendar date is turned into a sys_days as if it were UTC, so the subtraction counts
  // whole days and no daylight saving change can shift it. Month ends need no care: 2 March less 3
  // days is 27 February in a common year.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  const chr::sys_days today = chr::year{tm.tm_year + 1900} / chr::month{static_cast<unsigned>(tm.tm_mon + 1)} /
                              chr::day{static_cast<unsigned>(tm.tm_mday)};
  return chr::year_month_day{today - chr::days{days}};
}

hostsim::SimListingEntry Entry(const char* name, long size, int days_ago, const char* description,
                               std::vector<std::string> more = {}) {
  const chr::year_month_day d = DaysAgo(days_ago);
  // The values go in by position and must keep the member order of SimListingEntry. A chr::month
  // or chr::day converts to unsigned, and braces refuse to narrow that to int, so each is cast
  // twice. The year keeps two digits: 2026 gives 26.
  return {name,
          size,
          static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day())),
          static_cast<int>(d.year()) % 100,
          description,
          std::move(more)};
}

std::string EntryLines(const hostsim::SimListingEntry& e) {
  std::string out = hostsim::ListingEntryLine(e) + "\r\n";
  for (const std::string& more : e.More) out += hostsim::ListingContinuationLine(more) + "\r\n";
  // A line of one space closes the entry, so one with two continuation lines takes four lines.
  return out + " \r\n";
}

std::string Slashed(const chr::year_month_day& d) {
  // The month comes first, each part two digits wide: 7 March 2026 is 03/07/26, eight characters
  // and the ending zero.
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()) % 100);
  return text;
}

TEST_F(NewFilesE2e, PacketCarriesTheNewBulletinsAndTheUploadsSinceTheLastVisit) {
  CallerDir dir;
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(kCommandPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("D\r"));
  ASSERT_TRUE(caller.Expect(kConfirmPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("Y\r"));
  ASSERT_TRUE(caller.Expect("Gathering NEW bulletins...")) << caller.output();
  ASSERT_TRUE(caller.Expect("Scanning for new files...")) << caller.output();
  ASSERT_TRUE(caller.Expect(kTransferPrompt)) << caller.output();
  ASSERT_TRUE(caller.Send("\r"));
  EXPECT_EQ(ReceiveByZmodem(caller, dir.path()), 0);
  ASSERT_TRUE(caller.Expect(kResendPrompt)) << caller.output();
  // Declining the resend brings the door back to its command prompt, where G ends the session with
  // exit code 0.
  ASSERT_TRUE(caller.Send("N\r"));
  ASSERT_TRUE(caller.Expect(kCommandPrompt));
  ASSERT_TRUE(caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);

  const std::string packet = FindInDir(dir.path(), "SATDEMO.QWK");
  ASSERT_FALSE(packet.empty());
  const std::vector<std::string> names = UnpackPacket(packet, dir.path());
  // Names are matched exactly here, in lower case, while FindInDir is asked for the same files in
  // upper case.
  auto holds = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  // Bulletin 2 changed two days ago; bulletin 1 a month ago, before the visit.
  EXPECT_TRUE(holds("blt-0.2"));
  EXPECT_FALSE(holds("blt-0.1"));
  ASSERT_TRUE(holds("newfiles.dat"));
  const std::string unpacked = dir.path() + "/packet/";
  EXPECT_EQ(ReadFile(FindInDir(unpacked, "BLT-0.2")), ReadFile(sample::SamplePath(node.root(), sample::kBulletin2)));

  const std::string list = ReadFile(FindInDir(unpacked, "NEWFILES.DAT"));
  const std::string header =
      " \r\n" + std::string(24, ' ') + "S a t c h e l  -  QWK for PCBoard\r\n" +
      std::string(22, ' ') + "New Files Scan for: Satchel Demo BBS\r\n\r\n" + std::string(28, ' ') +
      "Today's Date  : " + Slashed(DaysAgo(0)) + "\r\n" + std::string(28, ' ') + "Last Scan Date: " +
      Slashed(DaysAgo(sample::kDaysSinceLastVisit)) + "\r\n\r\n" + std::string(79, '-') + "\r\n";
  // From the day of the last visit on: the entry of that very day, not the
  // one of the day before.
  const int visit = sample::kDaysSinceLastVisit;
  // Directories 1 and 2 come in order and the uploads last. UTIL2.ZIP is dated 3 days back, so
  // this expectation holds only while kDaysSinceLastVisit is at least 3.
  const std::string body =
      "Scanning Directory 1    (General files)\r\n" +
      EntryLines(Entry("SAMEDAY.ZIP", 3333, visit, "Dated the day of the last visit",
                       {"More about it", "And even more"})) +
      EntryLines(Entry("NEWFILE.ZIP", 45678, 1, "A brand new file", {"Second line of its description"})) +
      "Scanning Directory 2    (Utilities)\r\n" +
      EntryLines(Entry("UTIL2.ZIP", 2000, 3, "A new utility", {"Line two", "Line three", "Line four"})) +
      "Scanning Upload Directory\r\n" + EntryLines(Entry("UPLOAD1.ZIP", 999, 2, "Uploaded two days ago"));
  // Comparing the whole file also catches an older entry that slipped in, a missing separator line
  // or a wrong heading.
  EXPECT_EQ(list, header + body);
}

}  // namespace
}  // namespace satchel::e2e
