// Start-up on a sample node: the command line, the names it forms, the
// banner, the local limit, the ready second and the files it cannot do without.
#include "session/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/door_user_file.h"
#include "session/spine_fixture.h"
#include "support/scoped_env.h"

namespace satchel {
namespace {

using testing::NodeFixture;

// Runs start-up against a sample node written to a scratch drive and checks what it leaves in the
// session, on the line and on the local screen. Small helpers for the configuration path and the
// date stamp are tested on their own first. The remaining tests change the node's files or the
// environment before calling StartUp, because it reads them during that call. A bad file or
// setting must raise StartupError with a message that names it, so the caller of StartUp has to be
// ready to catch that.
TEST(StartUp, ConfigPathIsTheFirstWordAsGiven) {
  struct Case {
    const char* line;
    const char* path;
  } cases[] = {
      {"c:\\doors\\satchel\\satchel.cfg", "c:\\doors\\satchel\\satchel.cfg"},
      {"c:\\doors\\qwk.cfg /nodes 3", "c:\\doors\\qwk.cfg"},
      {"/srv/bbs/Door.cfg", "/srv/bbs/Door.cfg"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigPathFromCommandLine(c.line), c.path) << c.line;
}

TEST(StartUp, TodayStampIsTwoDigitYearMonthDay) {
  // Month and day are padded to two digits and the century is dropped, so 2000 becomes "00" and
  // the stamp is six characters long for each of these dates.
  EXPECT_EQ(DateStamp({2026, 12, 22}), "261222");
  EXPECT_EQ(DateStamp({1999, 1, 5}), "990105");
  EXPECT_EQ(DateStamp({2000, 7, 29}), "000729");
}

TEST(StartUp, ReadsTheNodeShowsTheBannerAndWaitsForTheReadySecond) {
  NodeFixture f;
  ::setenv("DSZLOG", "C:\\BBS\\NODE1\\DSZ.LOG", 1);
  // StartUp is called directly because the fixture's Start would discard the sent bytes examined
  // below. DSZLOG has to be set after the fixture is built, since its constructor clears that
  // variable.
  StartUp(f.s, "c:\\doors\\satchel\\satchel.cfg");

  EXPECT_EQ(f.s.run.ConfigPath, "c:\\doors\\satchel\\satchel.cfg");
  EXPECT_EQ(f.s.run.TodayStamp, "261222");
  EXPECT_EQ(f.s.run.DszLogPath, "C:\\BBS\\NODE1\\DSZ.LOG");
  // The packet and the reply file share the base name SATDEMO and differ in their extension.
  EXPECT_EQ(f.s.run.PacketName, "SATDEMO.QWK");
  EXPECT_EQ(f.s.run.ReplyPath, std::string(sample::kWorkDir) + "\\SATDEMO.REP");
  EXPECT_EQ(f.s.run.DoorUserFilePath, std::string(sample::kNodeDir) + "\\USERS.SYS");
  EXPECT_EQ(f.s.run.MaxMessages, 1500) << "the 14400 entry of the sample's rate table";
  EXPECT_EQ(f.s.time.DoorStartTime, "12:00:00");

  const std::string green = "\x1B[1;32m", red = "\x1B[1;31m";
  // The literal is split after \xE1 because a hex escape takes in every hex digit that follows,
  // and would otherwise swallow the "16".
  const std::string banner = green + "\r\n" + std::string(33, ' ') + "S a t c h e l\r\n" + red +
                             std::string(36, ' ') + "v1.0\xE1" + "16\n\r\n" + red + "Initializing...";
  EXPECT_NE(f.link.sent.find("\f\r\n"), std::string::npos);
  EXPECT_NE(f.link.sent.find(banner), std::string::npos) << f.link.sent;
  // The screen must be cleared before the banner is sent, or the caller would never see it.
  EXPECT_LT(f.link.sent.find("\f\r\n"), f.link.sent.find(banner));
  // Nothing else takes time here: the only wait is the one that keeps
  // "Initializing..." up.
  EXPECT_EQ(f.clock.waited_ms(), 1000);
  EXPECT_EQ(f.link.sent.substr(f.link.sent.size() - 3), " \r\n");

  EXPECT_EQ(f.console.screen().RowText(24).substr(1, 11), "JOHN SAMPLE");
  // The window ends at row 23, which keeps the caller's name on row 24 from scrolling away with
  // the text.
  EXPECT_EQ(f.console.screen().window_bottom(), 23);
}

TEST(StartUp, LocalSessionGetsTenThousandMessagesAndNeverTouchesTheLine) {
  sample::SampleOptions options;
  // The sample node is written as a local one, so StartUp has to find this out from the node's
  // files; the test does not set LocalMode itself.
  options.Local = true;
  NodeFixture f(options);
  f.Start();
  EXPECT_TRUE(f.s.term.LocalMode);
  EXPECT_EQ(f.s.run.MaxMessages, 10000);
  EXPECT_EQ(f.link.sent, "");
  EXPECT_EQ(f.link.log.find("activate"), std::string::npos);
}

TEST(StartUp, MissingOrBadFilesStopWithAMessageNamingTheFile) {
  struct Case {
    const char* name;
    std::function<void(NodeFixture&)> spoil;
    const char* named;
  } cases[] = {
      {"no configuration file",
       [](NodeFixture& f) { std::filesystem::remove(f.Native(sample::kConfigPath)); }, "SATCHEL.CFG"},
      {"configuration file cut short",
       [](NodeFixture& f) {
         std::string text = testing::ReadFile(f.Native(sample::kConfigPath));
         // Forty bytes leave the file present but incomplete, so this case reaches the parser,
         // whose message must speak of a line.
         std::ofstream(f.Native(sample::kConfigPath), std::ios::binary) << text.substr(0, 40);
       },
       "line"},
      {"no PCBOARD.SYS", [](NodeFixture& f) { std::filesystem::remove(f.DoorInfoPath()); }, "pcboard.sys"},
      {"no USERS.SYS", [](NodeFixture& f) { std::filesystem::remove(f.DoorUserPath()); }, "USERS.SYS"},
  };
  for (const Case& c : cases) {
    NodeFixture f;
    c.spoil(f);
    // Read after the spoiling, so that a file removed on purpose does not count as a change. A
    // failed start must leave PCBOARD.SYS as it found it.
    std::string before_sys = testing::ReadFile(f.DoorInfoPath());
    try {
      StartUp(f.s, testing::ConfigCommandLine());
      // Reached only when StartUp returns normally, which none of these cases may do.
      ADD_FAILURE() << c.name << ": start-up went on";
    } catch (const StartupError& e) {
      std::string lower_message = e.message, lower_named = c.named;
      // The message may spell a file name in another case than the table, so both are lowered. The
      // cast matters because std::tolower is undefined for negative char values other than EOF.
      for (char& ch : lower_message) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (char& ch : lower_named) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(lower_message.find(lower_named), std::string::npos) << c.name << ": " << e.message;
    }
    EXPECT_EQ(testing::ReadFile(f.DoorInfoPath()), before_sys) << c.name;
  }
}

TEST(StartUp, TheUnpackLimitIsANumberOfBytesOrStartUpStops) {
  struct Case {
    const char* value;  // null: unset
    long long limit;    // 0: start-up stops
  } cases[] = {
      {nullptr, 64LL * 1024 * 1024}, {"", 64LL * 1024 * 1024}, {"1048576", 1048576},
      {"64M", 0}, {"-5", 0}, {"0", 0}, {" 100", 0}, {"1e9", 0}, {"99999999999999999999", 0},
  };
  // Unset and empty both give the default of 64 * 1024 * 1024 = 67108864 bytes. A suffix, a sign,
  // a leading space or an exponent is refused and not read in part, and so is a number too large
  // for 64 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    testing::ScopedEnv env("SATCHEL_UNPACK_LIMIT", c.value);
    NodeFixture f;
    try {
      StartUp(f.s, testing::ConfigCommandLine());
      EXPECT_EQ(f.s.reply.UnpackLimit, c.limit);
    } catch (const StartupError& e) {
      EXPECT_EQ(c.limit, 0) << e.message;
      EXPECT_NE(e.message.find("SATCHEL_UNPACK_LIMIT"), std::string::npos) << e.message;
      // The message must quote the value as it was given, so that a stray space such as in " 100"
      // can be seen.
      EXPECT_NE(e.message.find(std::string("\"") + c.value + "\""), std::string::npos) << e.message;
    }
  }
}

TEST(StartUp, FingerprintsAreKeptForANumberOfDaysOrStartUpStops) {
  struct Case {
    const char* value;  // null: unset
    int days;           // -1: start-up stops
  } cases[] = {
      {nullptr, 90}, {"", 90}, {"30", 30}, {"0", 0}, {"3650", 3650},
      {"3651", -1}, {"-1", -1}, {"90d", -1}, {" 90", -1}, {"999999", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    testing::ScopedEnv env("SATCHEL_FINGERPRINT_DAYS", c.value);
    NodeFixture f;
    try {
      StartUp(f.s, testing::ConfigCommandLine());
      EXPECT_EQ(f.s.reply.FingerprintDays, c.days);
    } catch (const StartupError& e) {
      EXPECT_EQ(c.days, -1) << e.message;
      EXPECT_NE(e.message.find(std::string("SATCHEL_FINGERPRINT_DAYS is \"") + c.value + "\""), std::string::npos)
          << e.message;
    }
  }
}

// The test settings: a keyboard timeout of 9 to 180 seconds, a clock start
// of hh:mm:ss; anything else stops start-up naming the setting.
TEST(StartUp, TheTestSettingsTakeOnlyWhatTheyNameOrStartUpStops) {
  // The values 8 and 181 lie just outside the accepted range, and 9 and 180 on its edges. In the
  // clock rows the timeout is merely the untouched default of 180, which shows that start-up
  // finished; "10:00" is refused because it lacks seconds.
  struct Case {
    const char* name;
    const char* value;
    int timeout;  // 0: start-up stops
  } cases[] = {
      {"SATCHEL_KEYBOARD_TIMEOUT", nullptr, 180}, {"SATCHEL_KEYBOARD_TIMEOUT", "9", 9},
      {"SATCHEL_KEYBOARD_TIMEOUT", "180", 180},   {"SATCHEL_KEYBOARD_TIMEOUT", "8", 0},
      {"SATCHEL_KEYBOARD_TIMEOUT", "181", 0},     {"SATCHEL_KEYBOARD_TIMEOUT", "2m", 0},
      {"SATCHEL_CLOCK_START", "10:00:50", 180},   {"SATCHEL_CLOCK_START", "10:00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + (c.value ? c.value : "unset"));
    testing::ScopedEnv env(c.name, c.value);
    NodeFixture f;
    try {
      StartUp(f.s, testing::ConfigCommandLine());
      // Reached only when start-up accepted the setting. A row that should have stopped it fails
      // here, because its expected 0 is not a timeout that can be set.
      EXPECT_EQ(f.s.time.KeyboardTimeout, c.timeout);
    } catch (const StartupError& e) {
      EXPECT_EQ(c.timeout, 0) << e.message;
      EXPECT_NE(e.message.find(c.name), std::string::npos) << e.message;
    }
  }
}

}  // namespace
}  // namespace satchel
