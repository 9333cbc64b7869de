// The D command on the sample node, up to the packet question: the gate,
// the scan table and its totals, the conference filters and the daily
// message limit, and where the pointers end up.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packet/download.h"
#include "packet/download_fixture.h"
#include "packet/packet_files.h"
#include "support/file_bytes.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::DownloadFixture;
using testing::kMainCaptured;
using testing::kMainPersonal;
using testing::kTakeIt;
using testing::kTotalCaptured;

// Refusing the packet ends the run right after the scan, so the table and the files can be checked
// without a transfer. The files are expected to be there even though the caller said N.
TEST(DownloadScan, TableRowsTotalsAndFilesMatchTheNewMail) {
  DownloadFixture f;
  f.Answers({{"Do you want to download this packet? ", "N\r"}});
  f.Run();

  // The table is compared as one block, from the heading to the question, so column widths and
  // blank lines count. The totals are the sums of the rows: 47 + 10 + 20 = 77, and 5 + 0 + 0 = 5.
  const std::string table =
      "\r\nScanning Conferences, SPACE Aborts ...\r\n"
      "                                   High    Last    Your    Total\r\n"
      " Num     Conference                Msg     Read    Msgs    Msgs\r\n"
      "-----  -------------------------  ------  ------  ------  ------\r\n"
      "    0  Main Board                    200     150       5      47\r\n"
      "    1  Registered                     40      30       0      10\r\n"
      "    3  Programming                   160     140       0      20\r\n"
      "\r\n            Total Messages Captured: 77\r\n"
      "                  Personal Messages: 5\r\n"
      "Do you want to download this packet? ";
  EXPECT_NE(f.Seen().find(table), std::string::npos) << f.Seen();
  EXPECT_NE(f.Seen().find("Personal Messages: " + std::to_string(kMainPersonal) + "\r\n"), std::string::npos);

  for (const char* name : {"CONTROL.DAT", "DOOR.ID", "TOREADER.EXT", "MESSAGES.DAT", "PERSONAL.NDX", "000.NDX",
                           "001.NDX", "003.NDX"})
    EXPECT_TRUE(f.InWork(name)) << name;
  // Conference 2 has no row in the table, so it must have no index file either.
  EXPECT_FALSE(f.InWork("002.NDX"));
  // One record of 5 bytes for each message of the conference.
  EXPECT_EQ(fs::file_size(f.Work("000.NDX")), 5u * kMainCaptured);
  // The personal index follows the same layout, here 5 * 5 = 25 bytes.
  EXPECT_EQ(fs::file_size(f.Work("PERSONAL.NDX")), 5u * kMainPersonal);
}

TEST(DownloadScan, ConfirmationOnlyAnExactNRefuses) {
  struct Case {
    std::string answer;
    bool downloaded;
  };
  // Case does not matter but length does: NO is not an exact N and so goes on with the download,
  // as does a bare Enter.
  for (const Case& c : {Case{"N", false}, Case{"n", false}, Case{"NO", true}, Case{"", true}, Case{"Y", true}}) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    DownloadFixture f;
    const std::int16_t today = f.s.caller.MessagesToday;
    const std::int16_t packets = f.s.caller.PacketsDownloaded;
    // Read after the fixture has started, so that what the start itself logs is cut off below and
    // the comparison sees just what the download added.
    const std::string log_before = testing::ReadFile(f.CallerLogPath());
    std::vector<Answer> answers = kTakeIt;
    answers.front().keys = c.answer + "\r";
    // After a refusal the transfer and re-send prompts never come. Their answers have to be
    // dropped, or Run would report them as never asked.
    if (!c.downloaded) answers.resize(1);
    f.Answers(answers);
    f.Run();

    const std::string logged = testing::ReadFile(f.CallerLogPath()).substr(log_before.size());
    if (c.downloaded) {
      EXPECT_EQ(f.Pointer(0), 200);
      EXPECT_EQ(f.Pointer(1), 40);
      EXPECT_EQ(f.Pointer(3), 160);
      EXPECT_EQ(f.s.caller.MessagesToday, today + kTotalCaptured);
      EXPECT_EQ(f.s.caller.PacketsDownloaded, packets + 1);
      const std::string line = "      Messages Downloaded from Satchel: 77 ";
      // The log line is padded to 62 characters: the text with its closing blank is 43 long, so 19
      // blanks follow before the line end.
      EXPECT_EQ(logged, line + std::string(62 - line.size(), ' ') + "\r\n");
      EXPECT_TRUE(f.InWork("SATDEMO.QWK"));
    } else {
      EXPECT_EQ(f.Pointer(0), 150);
      EXPECT_EQ(f.Pointer(1), 30);
      EXPECT_EQ(f.Pointer(3), 140);
      EXPECT_EQ(f.s.caller.MessagesToday, today);
      // A packet refused at this question is not counted, unlike one aborted at the transfer
      // prompt, which comes after the yes.
      EXPECT_EQ(f.s.caller.PacketsDownloaded, packets);
      EXPECT_EQ(logged, "");
      EXPECT_EQ(f.Seen().find("Transfer Protocol"), std::string::npos);
    }
  }
}

TEST(DownloadScan, GateStopsBeforeAnyFileIsWritten) {
  struct Case {
    const char* name;
    std::function<void(Session&)> set_up;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"daily limit reached",
       [](Session& s) {
         // The count equals the limit, so reaching it is enough to be stopped; it need not be
         // passed.
         s.run.MaxMessages = 60;
         s.caller.MessagesToday = 60;
       },
       "\r\nYou have downloaded your limit.\r\n"},
      {"no conference available",
       [](Session& s) {
         // Both sources of access are cleared, the caller's registrations and the public
         // conferences, since either one could leave a conference open.
         s.host.ConfRegistered.fill(false);
         s.host.ConfPublic.fill(0);
       },
       "\r\nYou have no conferences flagged!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    c.set_up(f.s);
    f.Answers({{"Press (Enter) ", "\r"}});
    f.Run();
    EXPECT_NE(f.Seen().find(c.message + "\nPress (Enter) "), std::string::npos) << f.Seen();
    EXPECT_EQ(f.Seen().find("Scanning Conferences"), std::string::npos);
    // The gate has to come before the first packet file is written, so a stopped caller leaves no
    // control file behind.
    EXPECT_FALSE(f.InWork("CONTROL.DAT"));
    EXPECT_EQ(f.Pointer(0), 150);
  }
}

TEST(DownloadScan, NothingNewShowsZeroTotalsAndStaysEvenWithGoodbye) {
  DownloadFixture f;
  // Puts every pointer at the conference's highest message, so nothing is new. ConfLastRead is
  // indexed by the conference number plus one, as in the fixture's Pointer.
  for (const sample::SampleConference& c : sample::kConferences)
    f.s.host.ConfLastRead[static_cast<std::size_t>(c.Number) + 1] = c.High;
  // Set to show that an empty scan overrides it: with no packet to send there is no transfer to
  // say goodbye after.
  f.s.run.GoodbyeAfterTransfer = true;
  const std::int16_t today = f.s.caller.MessagesToday;
  f.Answers({{"Press (Enter) ", "\r"}});
  f.Run();
  EXPECT_FALSE(f.s.run.SessionEnding) << "the caller stays";

  const std::string seen = f.Seen();
  // The totals follow the table's ruling directly, which shows that conferences with nothing new
  // get no row at all.
  EXPECT_NE(seen.find("-----  ------\r\n\r\n            Total Messages Captured: 0\r\n"
                      "                  Personal Messages: 0\r\n"),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("Do you want"), std::string::npos);
  EXPECT_EQ(f.s.caller.MessagesToday, today);
  EXPECT_FALSE(f.InWork("000.NDX"));
}

TEST(DownloadScan, UnselectedAndFilteredConferencesKeepTheirPointers) {
  DownloadFixture f;
  // Indexed by the conference number itself, without the shift by one that ConfLastRead has.
  f.s.host.ConfSelected[1] = false;
  f.s.caller.OnlyToYou.on = true;  // nothing in 3 is to the caller
  f.Answers(kTakeIt);
  f.Run();

  const std::string seen = f.Seen();
  EXPECT_EQ(seen.find("    1  Registered"), std::string::npos);
  // A conference whose mail was all filtered out still gets its row, with zero captured, while an
  // unselected one gets none.
  EXPECT_NE(seen.find("    3  Programming                   160     140       0       0\r\n"), std::string::npos)
      << seen;
  // Still listed in CONTROL.DAT, but no index files and no pointer change.
  ASSERT_TRUE(WriteControlFile(f.s));
  EXPECT_NE(testing::ReadFile(f.Work("CONTROL.DAT")).find("\r\n1\r\nRegistered"), std::string::npos);
  // The caller's reader learns which of them are taken.
  EXPECT_EQ(testing::ReadFile(f.Work("TOREADER.EXT")), "AREA 0 a\r\nAREA 1\r\nAREA 3 a\r\n");
  // The first 47 characters are the three opening lines, 16 + 15 + 16, with the line ends of the
  // first two. What follows them is not compared.
  EXPECT_EQ(testing::ReadFile(f.Work("DOOR.ID")).substr(0, 47), "DOOR = Satchel\r\nVERSION = 1.0\r\nSYSTEM = PCBoard");
  EXPECT_FALSE(f.InWork("001.NDX"));
  EXPECT_FALSE(f.InWork("003.NDX"));
  EXPECT_EQ(f.Pointer(1), 30);
  // Looking through conference 3 without taking a message must not move its pointer, or its mail
  // would be lost once the filter is turned off.
  EXPECT_EQ(f.Pointer(3), 140);
  // The last message to the caller was 159; those after it are looked at again.
  EXPECT_EQ(f.Pointer(0), sample::kMsgReply);
  EXPECT_NE(f.Seen().find("Total Messages Captured: " + std::to_string(kMainPersonal) + "\r\n"), std::string::npos)
      << f.Seen();
}

TEST(DownloadScan, MaxMessagesStopsInTheMiddleOfAConference) {
  DownloadFixture f;
  // A caller with 40 of 50 today still gets a packet of 50.
  f.s.run.MaxMessages = 50;
  // The 40 already taken do not shrink the packet: the limit is checked against the day's count
  // before the scan and against the packet during it. The day therefore ends at 40 + 50 = 90.
  f.s.caller.MessagesToday = 40;
  f.Answers(kTakeIt);
  f.Run();

  EXPECT_NE(f.Seen().find("    1  Registered                     40      30       0       3\r\n"), std::string::npos)
      << f.Seen();
  EXPECT_EQ(f.Seen().find("    3  Programming"), std::string::npos);
  EXPECT_EQ(f.Pointer(0), 200);
  // The Main Board gives 47 messages, so 3 are left of the 50. Those are 31, 32 and 33, and the
  // pointer stops at the last one taken so that 34 to 40 come next time.
  EXPECT_EQ(f.Pointer(1), 33);
  EXPECT_EQ(f.Pointer(3), 140);
  EXPECT_EQ(f.s.caller.MessagesToday, 90);
  // After the totals: where the limit stopped, and what waits (Registered's
  // rest and Programming).
  EXPECT_NE(f.Seen().find("Personal Messages: 5\r\n\r\n"
                          "The limit of 50 messages stopped the scan in conference 1 (Registered).\r\n"
                          "2 conferences with new mail are left for your next packet.\r\n"
                          "This packet also reaches your limit for today.\r\n"),
            std::string::npos)
      << f.Seen();
}

// A limit met by the last message of the last conference leaves nothing.
TEST(DownloadScan, ALimitMetByTheLastMessageSaysNothingIsLeft) {
  DownloadFixture f;
  // Exactly the 77 new messages, so the limit is met in the last conference with nothing after it.
  // The scan still reports the stop but must not count conference 3 as left over.
  f.s.run.MaxMessages = kTotalCaptured;
  // Starts the day at zero, so the gate lets the caller in whatever count the sample has.
  f.s.caller.MessagesToday = 0;
  f.Answers(kTakeIt);
  f.Run();
  EXPECT_NE(f.Seen().find("stopped the scan in conference 3 (Programming).\r\n"
                          "No conference with new mail is left.\r\n"),
            std::string::npos)
      << f.Seen();
}

TEST(DownloadScan, SpaceFromTheCallerStopsTheScanAfterTheRow) {
  DownloadFixture f;
  // Typed before the scan starts, so it is already waiting when the scan looks for the abort key.
  // The fixture gives no queued answer while input is waiting, so the blank cannot mix with one.
  f.link.Type(" ");
  // An aborted scan still offers what it has: the packet with one message goes through the usual
  // three questions.
  f.Answers(kTakeIt);
  f.Run();
  EXPECT_NE(f.Seen().find("    0  Main Board                    200     150       1       1\r\n"), std::string::npos)
      << f.Seen();
  EXPECT_EQ(f.Seen().find("    1  Registered"), std::string::npos);
  // One message was taken before the key was seen, so the pointer moves from 150 to 151 and the
  // other messages stay new.
  EXPECT_EQ(f.Pointer(0), 151);
  EXPECT_EQ(f.Pointer(1), 30);
  EXPECT_EQ(f.Seen().find("The limit of"), std::string::npos) << "the caller stopped it, not the limit";
}

}  // namespace
}  // namespace satchel
