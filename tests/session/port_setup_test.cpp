// The caller's line set-up and the driver error.
#include "session/port_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;

// The whole call log is compared, which fixes the order as well as the calls: DTR is raised last,
// after the purge, the flow control and the rate.
TEST(SetUpPort, ActivatesPurgesSetsFlowRateAndRaisesDtr) {
  struct Case {
    long rate;
    std::string log;
  };
  // Every case starts with these calls, flow-on twice included. Only the rate call depends on the
  // caller's PortRate.
  const std::string head = "activate;purge-out;flow-on;flow-on;";
  const Case cases[] = {
      {300, head + "rate 300;dtr-up;"},     {2400, head + "rate 2400;dtr-up;"},
      {19200, head + "rate 19200;dtr-up;"}, {38400, head + "rate 38400;dtr-up;"},
      // No rate code for these: the rate call is skipped.
      {14400, head + "dtr-up;"},            {57600, head + "dtr-up;"},
      {0, head + "dtr-up;"},
  };
  for (const Case& k : cases) {
    DoorFixture f;
    f.s.caller.PortRate = k.rate;
    SetUpPort(f.s);
    EXPECT_EQ(f.link.log, k.log) << k.rate;
    // An unsupported rate is not an error: the status stays 0 and no beep sounds.
    EXPECT_EQ(f.s.run.ExitStatus, 0);
    EXPECT_EQ(f.console.beeps(), 0);
  }
}

TEST(SetUpPort, MissingDriverShowsTheFourLinesAndStopsWithStatusTwo) {
  // The reason names the setting when the line could not even be opened.
  for (const std::string& failure : {std::string("SATCHEL_LINK=/dev/ttyS9: the caller's line cannot be opened"),
                                     std::string()}) {
    DoorFixture f;
    // This rate has a code, as the test above shows, so a missing rate call in the log can only
    // come from the early stop.
    f.s.caller.PortRate = 38400;
    f.link.present = false;
    f.s.run.LineFailure = failure;
    // The set-up gives up by throwing. ADD_FAILURE does not leave the test, so the checks below
    // still run if nothing is thrown.
    try {
      SetUpPort(f.s);
      ADD_FAILURE() << "the start-up went on without a line";
    } catch (const StartupError& e) {
      EXPECT_EQ(e.status, 2);
      // A recorded reason is passed on word for word; an empty one is replaced by a general text
      // that still names the setting.
      EXPECT_EQ(e.message, failure.empty() ? "the caller's line (SATCHEL_LINK) cannot be used" : failure);
    }
    EXPECT_EQ(f.link.log, "activate;") << "nothing more is asked of a missing driver";
    EXPECT_EQ(f.console.beeps(), 1);
    EXPECT_EQ(f.s.run.ExitStatus, 2);
    const std::vector<std::string> lines = {
        "Error Initializing fossil!  Check 'sr.bat' for Fossil Initialization commands!",
        "The commands are found in the fossil documentation!",
        "Even if you are running a 'LOCAL' node with COM Port '0' specified you",
        "MUST run the fossil driver prior to the bbs loading.",
    };
    std::string sent;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string row = f.Row(static_cast<int>(i) + 1);
      EXPECT_EQ(row.substr(0, lines[i].size()), lines[i]);
      // Searching from the end of the text for anything but a space checks that the rest of the
      // row is blank.
      EXPECT_EQ(row.find_first_not_of(' ', lines[i].size()), std::string::npos) << row;
      sent += lines[i] + "\r\n";
    }
    EXPECT_EQ(f.link.sent, sent) << "printed with PrintLine: both screens";
  }
}

}  // namespace
}  // namespace satchel
