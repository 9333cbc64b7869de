// PCBOARD.SYS: the fields read at start-up, the rate limits, the port
// set-up, the bad files, and the two exit writes.
#include "formats/door_info_file.h"
#include "session/door_info.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

// The defaults make a usable record, so a test changes just the fields it is about. Numbers that
// the file keeps as text are strings here, which lets a test put in words such as "Local".
struct InfoDesc {
  std::string page_bell = "-1";
  char graphics = 'Y';
  std::string port_rate = "38400";
  std::string connect = "14400";
  std::int16_t record_number = 77;
  std::string first_name = "JOHN";
  std::int16_t logon_minute = 600;
  std::int16_t minutes_before = 5;
  std::string logon_time = "10:00";
  std::string user_name = "JOHN SMITH";
  std::int16_t minutes_allowed = 90;
  char port_digit = '1';
  std::uint8_t ansi = 1;
};

// A record laid out by 1-based byte positions; the bytes the door does not
// use hold a pattern, so that writes that touch them show.
Bytes InfoRecord(const InfoDesc& d, std::size_t size = 130) {
  Bytes r(size, ' ');
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>('A' + i % 26);
  // This helper takes 1-based positions and subtracts 1. The PutI16 calls and the plain indexes
  // below are 0-based offsets, so offset 23 is byte 24 and r[11] is byte 12.
  auto put = [&](int pos, const std::string& text, int width) { PutField(r, pos - 1, text, width); };
  put(5, d.page_bell, 2);
  r[11] = d.graphics;
  // The rate is right-aligned in its five bytes. It may not be longer than five characters,
  // because the unsigned subtraction would wrap round to a huge count.
  put(14, std::string(5 - d.port_rate.size(), ' ') + d.port_rate, 5);
  put(19, d.connect, 5);
  PutI16(r, 23, d.record_number);
  put(26, d.first_name, 15);
  PutI16(r, 52, d.logon_minute);
  PutI16(r, 54, d.minutes_before);
  put(57, d.logon_time, 5);
  // Both bytes are non-zero, so a credit write that changed just one of them would show, even for
  // a credit of 0 or 7.
  PutI16(r, 78, 0x0302);  // a credit the host left there
  put(85, d.user_name, 25);
  PutI16(r, 109, d.minutes_allowed);
  r[125] = d.port_digit;
  // This is the highest offset filled in, so the size must be at least 129. The short-file test
  // uses exactly that.
  r[128] = static_cast<char>(d.ansi);
  return r;
}

struct InfoFixture : DoorFixture {
  ScratchDir dir;
  InfoFixture() {
    s.config.NodeDirectory = dir / "";
    s.config.NodeDirectory.pop_back();  // no trailing separator
    // One limit for each speed from 300 to 14400, in rising order. The speeds above these get
    // 3000, which is not in the table.
    s.config.RateLimitTable = {"50", "200", "500", "800", "1000", "1500"};
  }
  // Written in upper case as DOS hosts do; the door asks for "pcboard.sys".
  void Write(const Bytes& image) { dir.Write("PCBOARD.SYS", image); }
  Bytes Read() { return dir.Read("PCBOARD.SYS"); }
  void ReadInfo(const InfoDesc& d) {
    Write(InfoRecord(d));
    ReadDoorInfo(s);
  }
};

TEST(DoorInfo, ReadsEveryFieldAndKeepsTheRecord) {
  InfoFixture f;
  f.clock.Set({13, 14, 15});
  InfoDesc d;
  // The additional 20 bytes show that the reader accepts a longer file but keeps just the record
  // itself.
  Bytes file = InfoRecord(d, 150);  // a longer file: record 1 is 130 bytes
  f.Write(file);
  ReadDoorInfo(f.s);
  const CallerState& c = f.s.caller;
  EXPECT_EQ(c.DoorInfoRecord, file.substr(0, 130));
  EXPECT_TRUE(c.PageBell);
  EXPECT_EQ(c.PortRate, 38400);
  EXPECT_EQ(c.ConnectSpeed, "14400");
  EXPECT_FALSE(f.s.term.LocalMode);
  EXPECT_EQ(c.ConnectRate, 14400);
  EXPECT_EQ(c.UserRecordNumber, 77);
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.LogonMinute, 600);
  EXPECT_EQ(c.MinutesBefore, 5);
  EXPECT_EQ(c.LogonTime, "10:00");
  // The user name keeps its padding to the full 25 characters, 10 + 15, while the first name above
  // is trimmed.
  EXPECT_EQ(c.UserName, "JOHN SMITH" + std::string(15, ' '));
  EXPECT_EQ(c.MinutesAllowed, 90);
  // The digit in the file counts ports from 1 and the door from 0, so '1' becomes 0.
  EXPECT_EQ(c.PortNumber, 0);
  EXPECT_EQ(f.s.term.AnsiCapable, 1);
  EXPECT_EQ(f.s.time.DoorStartTime, "13:14:15");
  EXPECT_EQ(f.s.run.MaxMessages, 1500);
  // Graphics on through ToggleGraphics, then the port set up at the DTE rate.
  EXPECT_TRUE(f.s.term.GraphicsMode);
  EXPECT_EQ(f.s.term.ColourSequences[0], "\x1B[1;34m");
  // The order matters as well as the calls: the port is activated before anything is set on it.
  // The rate is the 38400 of the port field, not the 14400 at which the caller connected.
  EXPECT_EQ(f.link.log, "activate;purge-out;flow-on;flow-on;rate 38400;dtr-up;");

  InfoDesc quiet;
  // The page bell is a number in text form: "-1" reads as on and " 0" as off. A second fixture
  // keeps the first reading out of the result.
  quiet.page_bell = " 0";
  InfoFixture g;
  g.ReadInfo(quiet);
  EXPECT_FALSE(g.s.caller.PageBell);
}

TEST(DoorInfo, ConnectSpeedGivesModeAndMessageLimit) {
  struct Case {
    const char* connect;
    bool local;
    long rate;
    int max_messages;
  };
  // The limit follows the connect speed, so 2400 takes the third table entry, 500. Text that is no
  // number reads as rate 0 and falls through to 3000 like the fast speeds, but the session still
  // counts as remote and its port is set up.
  const Case cases[] = {
      {"Local", true, 0, 3000},  // start-up gives a local session its own limit
      {"300", false, 300, 50},     {"1200", false, 1200, 200}, {"2400", false, 2400, 500},
      {"4800", false, 4800, 800},  {"9600", false, 9600, 1000}, {"14400", false, 14400, 1500},
      {"19200", false, 19200, 3000}, {"38400", false, 38400, 3000},
      {"65836", false, 65836, 50},  // compared as 16 bits: 65836 is 300
      {"LOCAL", false, 0, 3000},    // only "Local" exactly is local
  };
  for (const Case& k : cases) {
    InfoFixture f;
    InfoDesc d;
    d.connect = k.connect;
    f.ReadInfo(d);
    EXPECT_EQ(f.s.term.LocalMode, k.local) << k.connect;
    EXPECT_EQ(f.s.caller.ConnectRate, k.rate) << k.connect;
    EXPECT_EQ(f.s.run.MaxMessages, k.max_messages) << k.connect;
    if (k.local) {
      EXPECT_EQ(f.link.log, "") << "a local session never touches the line";
    } else {
      EXPECT_EQ(f.link.log.substr(0, 9), "activate;") << k.connect;
    }
  }
}

TEST(DoorInfo, GraphicsByteAndPortDigit) {
  struct Case {
    char graphics;
    char digit;
    bool colour;
    int port;
  };
  // Only a capital Y switches graphics on. The port is the digit less 1 but not below 0, so '4'
  // gives 3, while '0' and a blank both give 0.
  const Case cases[] = {
      {'Y', '0', true, 0}, {'N', '1', false, 0}, {'y', '2', false, 1},
      {' ', '4', false, 3}, {'\0', ' ', false, 0},
  };
  for (const Case& k : cases) {
    InfoFixture f;
    InfoDesc d;
    d.graphics = k.graphics;
    d.port_digit = k.digit;
    f.ReadInfo(d);
    EXPECT_EQ(f.s.term.GraphicsMode, k.colour) << int(k.graphics);
    EXPECT_EQ(f.s.caller.PortNumber, k.port) << k.digit;
    // The colour set is in step with the mode: the plain one has no sequences.
    EXPECT_EQ(f.s.term.ColourSequences[3].empty(), !k.colour);
    // The current colour must change with the mode too, or later text would carry on in the wrong
    // one.
    EXPECT_EQ(f.s.term.CurrentColour, k.colour ? "\x1B[0;1;33m" : "\x1B[0;37;40m");
  }
}

TEST(DoorInfo, MissingOrShortFileStopsTheStartUp) {
  // Size 0 stands for no file at all, not for an empty one. Size 129 is one byte short of the
  // 130-byte record.
  for (std::size_t size : {std::size_t{0}, std::size_t{129}}) {
    InfoFixture f;
    if (size > 0) f.Write(InfoRecord(InfoDesc{}, size));
    // The exception is caught by hand so that its message can be examined: it has to name the file
    // that stopped the start-up.
    try {
      ReadDoorInfo(f.s);
      ADD_FAILURE() << "read a file of " << size << " bytes";
    } catch (const StartupError& e) {
      EXPECT_NE(e.message.find("pcboard.sys"), std::string::npos) << e.message;
    }
    // A failed read leaves no partial record behind, and the port has not been activated yet.
    EXPECT_TRUE(f.s.caller.DoorInfoRecord.empty());
    EXPECT_EQ(f.link.log, "");
    if (size > 0) {
      EXPECT_EQ(f.Read(), InfoRecord(InfoDesc{}, size)) << "nothing written";
    } else {
      // Looking for the file must not create it.
      EXPECT_FALSE(std::filesystem::exists(f.dir / "PCBOARD.SYS"));
    }
  }
}

TEST(DoorInfo, ReturnWriteChangesOnlyTheCreditMinutes) {
  // 0 has to clear the host's old credit, 7 fits in one byte, and 300 needs both.
  for (int credit : {0, 7, 300}) {
    InfoFixture f;
    // Ten bytes beyond the record show that the write changes the file in place and does not cut
    // it to 130 bytes.
    const Bytes host = InfoRecord(InfoDesc{}, 140);
    f.Write(host);
    ReadDoorInfo(f.s);
    ASSERT_TRUE(WriteDoorInfoReturn(DoorInfoPath(f.s), credit));
    Bytes expected = host;
    PutI16(expected, 78, credit);
    EXPECT_EQ(f.Read(), expected) << credit;
  }
}

TEST(DoorInfo, LogoffWriteLeaves141BytesWhateverTheLength) {
  for (std::size_t size : {std::size_t{130}, std::size_t{300}}) {
    InfoFixture f;
    const Bytes host = InfoRecord(InfoDesc{}, size);
    f.Write(host);
    ReadDoorInfo(f.s);
    ASSERT_TRUE(WriteDoorInfoLogoff(DoorInfoPath(f.s), f.s.caller.DoorInfoRecord));
    // The first 9 bytes stay and 132 blanks follow, 141 in all. The 130-byte file has to grow for
    // this and the 300-byte one to shrink.
    EXPECT_EQ(f.Read(), host.substr(0, 9) + std::string(132, ' ')) << size;
  }
}

}  // namespace
}  // namespace satchel
