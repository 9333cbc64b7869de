// PCBOARD.DAT: the seven values, the node number and ".@@@", and the file
// missing or too short.
#include <gtest/gtest.h>

#include "host/host_config.h"
#include "host_fixture.h"
#include "session/load_host_data.h"
#include "mkbbs/sim_host_files.h"

namespace satchel {
namespace {

using testing::ScratchDir;
using testing::HostSession;

// Checks the reading of PCBOARD.DAT at two levels, starting from one sample description that each
// test alters before HostDatText turns it into file text. The first tests hand that text straight
// to ParseHostConfig, which returns an empty result when it refuses it, and to LeadingNumber. The
// fixture tests write it into the session's node directory and call TakeHostConfig, which reports
// a bad file by throwing StartupError. On success that call fills s.host.Config and also replaces
// s.config.NodeNumber.
hostsim::HostDatDesc Dat() {
  hostsim::HostDatDesc d;
  d.UserIndexDir = "C:\\BBS\\MAIN\\";
  d.UsersFilePath = "C:\\BBS\\MAIN\\USERS";
  d.CallerLogPath = "C:\\BBS\\CALLERS";
  d.ConferenceDataPath = "C:\\BBS\\CNAMES";
  d.UsersInfoPath = "C:\\BBS\\MAIN\\USERS.INF";
  return d;
}

TEST(HostConfig, ParsesTheSevenLinesAsTheyStand) {
  hostsim::HostDatDesc d = Dat();
  d.UsersFilePath = " C:\\BBS\\USERS  ";  // whole line, not trimmed
  d.NetworkFlag = "-1";
  d.NodeNumber = "  7 nodes";
  // Decoys on lines that supply none of the seven values; neither text may turn up in a result
  // below.
  d.Lines[27] = "C:\\WRONG\\";
  d.Lines[181] = "C:\\NEVER";
  auto c = ParseHostConfig(hostsim::HostDatText(d));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->UserIndexDir, "C:\\BBS\\MAIN\\");
  EXPECT_EQ(c->UsersFilePath, " C:\\BBS\\USERS  ");
  EXPECT_EQ(c->CallerLogPath, "C:\\BBS\\CALLERS");
  EXPECT_EQ(c->ConferenceDataPath, "C:\\BBS\\CNAMES");
  EXPECT_EQ(c->NetworkFlag, -1);
  EXPECT_EQ(c->NodeNumber, 7);
  EXPECT_EQ(c->UsersInfoPath, "C:\\BBS\\MAIN\\USERS.INF");
}

TEST(HostConfig, ExactlyOneHundredEightyLinesAreEnough) {
  hostsim::HostDatDesc d = Dat();
  d.LineCount = 180;
  std::string text = hostsim::HostDatText(d);
  ASSERT_TRUE(ParseHostConfig(text));
  // Cutting two characters removes the final CR and LF, so an unterminated last line still has to
  // count as the 180th.
  text.resize(text.size() - 2);  // the last line without its line end
  auto c = ParseHostConfig(text);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->UsersInfoPath, "C:\\BBS\\MAIN\\USERS.INF");
  d.LineCount = 179;
  EXPECT_FALSE(ParseHostConfig(hostsim::HostDatText(d)));
  EXPECT_FALSE(ParseHostConfig(""));
  // LF-only line ends read the same.
  std::string lf = hostsim::HostDatText(Dat());
  std::erase(lf, '\r');
  EXPECT_EQ(ParseHostConfig(lf)->CallerLogPath, "C:\\BBS\\CALLERS");
}

TEST(HostConfig, LeadingNumber) {
  const struct {
    const char* line;
    std::int16_t value;
  } cases[] = {{"0", 0},     {"-1", -1},   {"3", 3},          {"  12 ", 12}, {"+4", 4},
               {"5,6", 5},   {"", 0},      {"abc", 0},        {"-", 0},      {"99999", 32767},
               {"-40000", -32768}};
  // Reading stops at the first character that can't continue the number, so "5,6" gives 5, and
  // text without digits gives 0. Values outside 16 bits stick at the limit: 99999 becomes 32767,
  // where a plain cast would wrap to -31073.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LeadingNumber(c.line), c.value);
  }
}

class ReadHostConfigTest : public ::testing::Test {
 protected:
  ReadHostConfigTest() {
    s.config.NodeDirectory = dir.path();
    s.config.NodeNumber = 9;  // from the door configuration file
  }
  ScratchDir dir;
  HostSession hs;
  // Bound to a member of hs, so it has to stay declared after it.
  Session& s = hs.s;
};

TEST_F(ReadHostConfigTest, NodeNumberAndSuffixes) {
  const struct {
    const char* flag;
    const char* node;
    const char* log;
    std::int16_t number;
  } cases[] = {
      {"0", "3", "C:\\BBS\\CALLERS", 3},     // not networked: log unchanged, node still taken
      {"-1", "3", "C:\\BBS\\CALLERS3", 3},
      {"1", "12", "C:\\BBS\\CALLERS12", 12},
  };
  // The rounds share one session. Each call starts again from the path in the file, so the third
  // round ends in CALLERS12 and not CALLERS312.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + "/" + c.node);
    hostsim::HostDatDesc d = Dat();
    d.NetworkFlag = c.flag;
    d.NodeNumber = c.node;
    dir.Write("PCBOARD.DAT", hostsim::HostDatText(d));  // the door asks for pcboard.dat
    TakeHostConfig(s);
    EXPECT_EQ(s.host.Config.CallerLogPath, c.log);
    EXPECT_EQ(s.host.Config.NodeNumber, c.number);
    EXPECT_EQ(s.config.NodeNumber, c.number);
    EXPECT_EQ(s.host.Config.ConferenceDataPath, "C:\\BBS\\CNAMES.@@@");
  }
}

TEST_F(ReadHostConfigTest, MissingOrShortFileStopsTheDoor) {
  try {
    TakeHostConfig(s);
    // ADD_FAILURE records the failure without leaving the test, so the short file is still tried
    // afterwards.
    ADD_FAILURE() << "no error for a missing file";
  } catch (const StartupError& e) {
    EXPECT_NE(e.message.find("pcboard.dat"), std::string::npos) << e.message;
  }
  hostsim::HostDatDesc d = Dat();
  d.LineCount = 100;
  dir.Write("pcboard.dat", hostsim::HostDatText(d));
  try {
    TakeHostConfig(s);
    ADD_FAILURE() << "no error for a short file";
  } catch (const StartupError& e) {
    EXPECT_NE(e.message.find("pcboard.dat"), std::string::npos) << e.message;
    // The message has to tell the sysop how many lines are needed, not just which file is bad.
    EXPECT_NE(e.message.find("180"), std::string::npos) << e.message;
  }
  EXPECT_EQ(s.config.NodeNumber, 9);  // nothing taken from a bad file
}

}  // namespace
}  // namespace satchel
