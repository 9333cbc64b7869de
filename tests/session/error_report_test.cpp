// A door that cannot start: the sysop reads why, the caller only that the
// door is not available.
#include "session/error_report.h"

#include <gtest/gtest.h>

#include "platform/error_log.h"
#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

// Three cases cover the paths: a remote caller on a working line gets the one fixed sentence,
// while a local session or an absent line gets nothing sent.
TEST(ReportStartupError, TheSysopReadsTheReasonAndARemoteCallerOneLine) {
  const struct {
    const char* name;
    bool local, line_works;
    const char* caller_reads;
  } cases[] = {
      {"remote caller", false, true, "\r\nSatchel is not available right now; returning you to the BBS.\r\n"},
      {"local session", true, true, ""},
      {"no line", false, false, ""},
  };
  for (const auto& c : cases) {
    ScratchDir home;
    DoorFixture f;
    f.s.run.HomeDirectory = home.path();
    f.s.term.LocalMode = c.local;
    f.link.present = c.line_works;
    const std::string message = "C:\\BBS\\NODE1\\USERS.SYS: the door user file has 100 bytes";
    // The status handed in comes back unchanged, here 2, so a caller can return it directly as the
    // door's exit status.
    EXPECT_EQ(ReportStartupError(f.s, message, 2), 2) << c.name;
    EXPECT_EQ(f.link.sent, c.caller_reads) << c.name;
    // The log entry is written in every case, whoever is listening. The expected line is built
    // from the same fixture clock.
    EXPECT_EQ(home.Read("SATCHEL.ERR"), platform::ErrorLogLine(f.clock, message) + "\r\n") << c.name;
    EXPECT_NE(f.console.screen().Dump().find("satchel: " + message), std::string::npos) << c.name;
  }
}

TEST(ReportStartupError, AHungUpCallerIsNotWrittenTo) {
  ScratchDir home;
  DoorFixture f;
  f.s.run.HomeDirectory = home.path();
  // The line is present here but the carrier is gone, which alone must suppress the sentence while
  // the log entry is still made.
  f.link.carrier = false;
  ReportStartupError(f.s, "gone", 1);
  EXPECT_EQ(f.link.sent, "");
  EXPECT_NE(home.Read("SATCHEL.ERR").find(" gone\r\n"), std::string::npos);
}

}  // namespace
}  // namespace satchel
