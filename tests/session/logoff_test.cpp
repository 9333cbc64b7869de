// Logoff both ways on a sample node: what PCBOARD.SYS, USERS.SYS and the
// caller log hold afterwards, the hang-up, and what the caller is shown.
#include "session/logoff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "session/session_clock.h"
#include "session/spine_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::NodeFixture;
using testing::ReadFile;

// Searched for as one unbroken run, so the order counts: both buffers are purged before DTR drops,
// and another logged call in between would break the match.
constexpr char kHangUp[] = "dtr-up;purge-out;purge-in;dtr-down;";

int LogoffStatus(NodeFixture& f) { return Logoff(f.s); }

// A caller log line is 62 columns plus CR LF, 64 bytes in all. The text must not be longer than
// 62, or the unsigned subtraction wraps round.
std::string Padded(const std::string& text) { return text + std::string(62 - text.size(), ' ') + "\r\n"; }

TEST(Logoff, QReturnsToTheBbsChangingOnlyTheCreditBytes) {
  NodeFixture f;
  f.Start();
  // Read after Start, so that only changes made by Logoff show up in the comparison.
  const std::string sys_before = ReadFile(f.DoorInfoPath());
  const std::string users_before = ReadFile(f.DoorUserPath());
  f.s.run.EndKind = SessionEnd::ReturnToBbs;
  f.s.time.ShellCredit = 7;

  EXPECT_EQ(LogoffStatus(f), 0);

  std::string sys = ReadFile(f.DoorInfoPath());
  ASSERT_EQ(sys.size(), sys_before.size());
  std::string expected = sys_before;
  // The credit is a two-byte number with its low byte first, so 7 is stored as 07 00.
  expected[78] = 7;  // bytes 79-80, counted from 1
  expected[79] = 0;
  EXPECT_EQ(sys, expected);
  EXPECT_NE(ReadFile(f.DoorUserPath()), users_before) << "TimesEntered and the visit are stored";
  EXPECT_EQ(ReadFile(f.CallerLogPath()), "");
  // The BBS takes the caller back on the same line, so there must be no hang-up, although the port
  // is still closed with deinit.
  EXPECT_EQ(f.link.log.find(kHangUp), std::string::npos);
  EXPECT_NE(f.link.log.find("deinit;"), std::string::npos);
  EXPECT_NE(f.link.sent.find("Minutes Used:"), std::string::npos);
  EXPECT_NE(f.link.sent.find("JOHN, thanks for using  S a t c h e l\r\n\r\n"), std::string::npos);
  const std::string tail = "\r\nReturning you now to PCBoard: \x1B[1;31mSatchel Demo BBS\r\n\x1B[0m";
  // Stops the test before the subtraction below could wrap on a short output.
  ASSERT_GE(f.link.sent.size(), tail.size());
  EXPECT_EQ(f.link.sent.substr(f.link.sent.size() - tail.size()), tail);
}

TEST(Logoff, GoodbyeWayShortensPcboardSysHangsUpAndLogsThreeLines) {
  // GoodbyeAfterTransfer turns a return to the BBS into a full goodbye, as the second row shows.
  // An abnormal end still shortens nothing in the log, but skips the thanks and the goodbye file,
  // and the hang-up is expected only while there is a carrier.
  struct Case {
    const char* name;
    SessionEnd end;
    int abnormal;
    bool goodbye_after_transfer;
    bool carrier;
    const char* ending;
    bool thanks_and_goodbye_file;
    bool hang_up;
  } cases[] = {
      {"G", SessionEnd::Goodbye, 0, false, true, " Off Normally", true, true},
      {"Q after DG", SessionEnd::ReturnToBbs, 0, true, true, " Off Normally", true, true},
      {"F7", SessionEnd::Abnormal, 1, false, true, " Off Abnormally", false, true},
      {"carrier lost", SessionEnd::Abnormal, 1, false, false, " Off Abnormally", false, false},
  };
  for (const Case& c : cases) {
    NodeFixture f;
    f.Start();
    const std::string sys_before = ReadFile(f.DoorInfoPath());
    f.s.run.EndKind = c.end;
    f.s.run.AbnormalExit = c.abnormal;
    f.s.run.GoodbyeAfterTransfer = c.goodbye_after_transfer;
    f.link.carrier = c.carrier;
    // Taken before Logoff, as the figure the log line has to show.
    int minutes = MinutesUsed(f.s);

    EXPECT_EQ(LogoffStatus(f), 0) << c.name;

    // The first 9 bytes are kept and 132 blanks follow, 141 bytes in all.
    EXPECT_EQ(ReadFile(f.DoorInfoPath()), sys_before.substr(0, 9) + std::string(132, ' ')) << c.name;
    std::string log = ReadFile(f.CallerLogPath());
    std::string expected = Padded("      Minutes Used:" + PrintedNumber(minutes)) +
                           Padded(std::string("12-22-26 (12:00) (1) JOHN SAMPLE") + c.ending) +
                           std::string(62, '*') + "\r\n";
    EXPECT_EQ(log, expected) << c.name;
    EXPECT_EQ(log.size(), 3u * 64) << c.name;
    EXPECT_EQ(f.link.log.find(kHangUp) != std::string::npos, c.hang_up) << c.name << ": " << f.link.log;
    bool thanked = f.link.sent.find("thanks for using") != std::string::npos;
    bool goodbye_shown = f.link.sent.find("Come back soon.") != std::string::npos;
    EXPECT_EQ(thanked, c.thanks_and_goodbye_file && c.carrier) << c.name;
    EXPECT_EQ(goodbye_shown, c.thanks_and_goodbye_file && c.carrier) << c.name;
    // This holds for the second row too, although its EndKind is ReturnToBbs.
    EXPECT_EQ(f.link.sent.find("Returning you now"), std::string::npos) << c.name;
  }
}

TEST(Logoff, EmptiesTheWorkDirectoryDeletesTheDriverLogAndKeepsTheDriverError) {
  NodeFixture f;
  ::setenv("DSZLOG", "C:\\BBS\\NODE1\\DSZ.LOG", 1);
  f.Start();
  // Set ahead of Logoff to show that an earlier status survives: a clean logoff must return this 2
  // and not 0.
  f.s.run.ExitStatus = 2;  // no driver at start-up
  std::string work = f.Native(sample::kWorkDir);
  std::ofstream(work + "/SATDEMO.QWK") << "old packet";
  std::ofstream(work + "/noext") << "x";
  std::filesystem::create_directory(work + "/KEEP.DIR");
  std::ofstream(work + "/KEEP.DIR/inner") << "y";
  // Cleaning up has to remove the link itself; following it would damage PCBOARD.SYS.
  std::filesystem::create_symlink(f.DoorInfoPath(), work + "/LINK.SYS");
  std::string dsz = f.Native("C:\\BBS\\NODE1") + "/DSZ.LOG";
  // This is the file DSZLOG names by its DOS path. It lies outside the work directory, so emptying
  // that would not delete it.
  std::ofstream(dsz) << "Z 1234 38400 bps";
  const std::string sys_before = ReadFile(f.DoorInfoPath());
  f.s.run.EndKind = SessionEnd::ReturnToBbs;

  EXPECT_EQ(LogoffStatus(f), 2);

  EXPECT_FALSE(std::filesystem::exists(work + "/SATDEMO.QWK"));
  EXPECT_FALSE(std::filesystem::exists(work + "/noext"));
  // Plain exists() follows a link and would answer for its target, so the link's own status is
  // asked for.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(work + "/LINK.SYS")));
  EXPECT_TRUE(std::filesystem::is_empty(work)) << "a directory there is removed too";
  EXPECT_EQ(ReadFile(f.DoorInfoPath()).substr(0, 79), sys_before.substr(0, 79)) << "the link was not followed";
  EXPECT_FALSE(std::filesystem::exists(dsz));
}

TEST(Logoff, LocalGoodbyeNeverTouchesTheLineButStillWritesTheLog) {
  sample::SampleOptions options;
  options.Local = true;
  NodeFixture f(options);
  f.Start();
  f.s.run.EndKind = SessionEnd::Goodbye;
  EXPECT_EQ(LogoffStatus(f), 0);
  // Matches both dtr-up and dtr-down, so neither may occur in local mode.
  EXPECT_EQ(f.link.log.find("dtr"), std::string::npos);
  EXPECT_NE(f.link.log.find("deinit;"), std::string::npos);
  EXPECT_EQ(f.link.sent, "");
  // Three lines of 64 bytes, as after a remote goodbye.
  EXPECT_EQ(ReadFile(f.CallerLogPath()).size(), 3u * 64);
}

TEST(Logoff, AHostFileThatCannotBeWrittenIsReportedAndEndsWithStatusOne) {
  NodeFixture f;
  f.Start();
  // USERS.SYS replaced by a directory: it can be neither opened nor recreated.
  std::filesystem::remove(f.DoorUserPath());
  std::filesystem::create_directory(f.DoorUserPath());
  f.s.run.EndKind = SessionEnd::ReturnToBbs;

  // The failed write turns the status into 1 but does not cut the logoff short, as the checks
  // below show.
  EXPECT_EQ(LogoffStatus(f), 1);
  EXPECT_NE(f.s.console.screen().Dump().find("could not be written"), std::string::npos);
  // PCBOARD.SYS is still written back.
  EXPECT_EQ(ReadFile(f.DoorInfoPath()).size(), 130u);
}

}  // namespace
}  // namespace satchel
