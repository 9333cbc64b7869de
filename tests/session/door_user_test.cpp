// USERS.SYS: the fields read, the application record's round trip and day
// rules, the archiver fallback, the bit maps, and the files that must stop
// the start-up.
#include "formats/door_user_file.h"
#include "session/door_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

// Days after 31 December 1979, worked out apart from the door's own code.
int Days(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  // Takes the full year, so 1 January 1980 gives 1 and any date before 1980 a negative number,
  // such as -19367 for 22 December 1926.
  return (sys_days{std::chrono::year{year} / month / day} - sys_days{1979y / 12 / 31}).count();
}

struct AppDesc {
  int year = 1926, month = 12, day = 22;  // the door stamps 19yy
  // Seconds since midnight: 72000 + 1800 = 73800, which is 20:30.
  std::int32_t seconds = 20 * 3600 + 30 * 60;
  std::string settings = "YNYN";  // bulletins, new files, from you, include all
  char protocol = 'X';
  std::int16_t times = 4, downloaded = 3, uploaded = 1;
  char only_to_you = 'Y';
  std::int16_t today = 7;
  char archiver = 'A';
};

Bytes AppBytes(const AppDesc& a) {
  Bytes r(25, ' ');
  PutI16(r, 0, Days(a.year, a.month, a.day));
  PutI32(r, 2, a.seconds);
  // The settings must be exactly four letters. A string of another length would shift every byte
  // after it and change the size of the record.
  r.replace(6, 4, a.settings);
  r[10] = a.protocol;
  PutI16(r, 11, a.times);
  PutI16(r, 13, a.downloaded);
  PutI16(r, 15, a.uploaded);
  r[17] = a.only_to_you;
  PutI16(r, 18, a.today);
  r[20] = a.archiver;
  return r;
}

struct UserDesc {
  // These four go into the header and fix the layout: 40 header bytes, S bytes of fixed record, N
  // pointers of 4 bytes, M bit maps of B bytes each, then the 25-byte application record.
  int S = 218, N = 4, M = 5, B = 1;
  std::uint8_t expert = 1;
  char protocol = 'Z';
  std::int16_t security = 20;
  std::uint8_t page_length = 22;
  std::int16_t last_conference = 2;
  std::vector<std::int32_t> pointers = {10, 20, 30, 40};
  std::vector<int> registered = {0, 2}, selected = {2, 3};
  std::optional<AppDesc> app = AppDesc{};  // nullopt: never used
};

// With the defaults the maps start at 40 + 218 + 16 = 274, the application record at 274 + 5 =
// 279, and the image is 304 bytes long.
std::size_t MapsAt(const UserDesc& d) { return 40 + d.S + 4 * d.N; }
std::size_t AppAt(const UserDesc& d) { return MapsAt(d) + d.M * d.B; }

// Bits run from the lowest in each byte, and n counts from the start of the area, not of one map.
// Bit 25 is therefore bit 1 of the fourth byte, whichever map that byte belongs to.
bool Bit(const Bytes& image, std::size_t area, long n) { return (ByteAt(image, area + n / 8) >> (n % 8)) & 1; }
void SetBit(Bytes& image, std::size_t area, long n, bool on) {
  auto& byte = image[area + n / 8];
  byte = static_cast<char>(on ? (byte | (1 << (n % 8))) : (byte & ~(1 << (n % 8))));
}

// Every byte the door does not own holds a pattern, so that a write that
// touches one shows; the selected flags sit in the third map.
Bytes UserImage(const UserDesc& d) {
  Bytes image(AppAt(d) + 25, '\0');
  // The factor is odd, so 256 neighbouring bytes all differ and a byte moved within that distance
  // shows as well as one overwritten.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  PutI16(image, 6, d.S);
  PutI16(image, 8, d.N);
  PutI16(image, 10, d.M);
  PutI16(image, 12, d.B);
  // Starts at 0 because a save sets this byte to 1, and the comparison must see that change.
  image[39] = 0;
  image[140] = static_cast<char>(d.expert);
  image[141] = d.protocol;
  // One bit is set that the door has to keep: a save adds bit 0, which makes this 0x41.
  image[142] = 0x40;
  PutI16(image, 145, d.security);
  image[149] = static_cast<char>(d.page_length);
  PutI16(image, 226, d.last_conference);
  for (int i = 0; i < d.N; ++i)
    PutI32(image, 40 + d.S + 4 * i, i < static_cast<int>(d.pointers.size()) ? d.pointers[i] : 0);
  // The third map begins after two whole maps: at bit 16 when B is 1, at bit 32 when B is 2.
  const long selected = 2L * d.B * 8;
  // The pattern left random flags here, so those of the N conferences are cleared before the
  // wanted ones are set. Bits beyond N keep the pattern.
  for (int k = 0; k < d.N; ++k) {
    SetBit(image, MapsAt(d), k, false);
    SetBit(image, MapsAt(d), selected + k, false);
  }
  for (int k : d.registered) SetBit(image, MapsAt(d), k, true);
  for (int k : d.selected) SetBit(image, MapsAt(d), selected + k, true);
  // This goes in last. When a test announces two maps, the selected flags above land on these
  // bytes and have to be overwritten.
  image.replace(AppAt(d), 25, d.app ? AppBytes(*d.app) : Bytes(25, ' '));
  return image;
}

struct UserFixture : DoorFixture {
  ScratchDir dir;
  UserFixture() {
    s.config.NodeDirectory = dir / "";
    s.config.NodeDirectory.pop_back();
    // Two entries, so that the letters A and B have a match and C is the first one beyond the
    // table.
    s.config.ArchiverTable = {{"ZIP", "unzip -o -j -qq", "zip -q -j"}, {"ARC", "arc x", "arc a"}};
    s.run.TodayStamp = "261222";  // the fake clock's 22 December 2026
  }
  void Write(const Bytes& image) { dir.Write("USERS.SYS", image); }
  Bytes Read() { return dir.Read("USERS.SYS"); }
  void Load(const UserDesc& d) {
    Write(UserImage(d));
    LoadDoorUser(s);
  }
};

// The image as a write must leave it: the door's bytes changed, all else kept.
Bytes AfterWrite(Bytes image, const UserDesc& d, const Session& s, const Bytes& app, bool host_bit) {
  image.replace(AppAt(d), 25, app);
  // The last-read numbers are indexed from 1, while the two flag arrays below are indexed from 0.
  for (int i = 0; i < d.N; ++i) PutI32(image, 40 + d.S + 4 * i, s.host.ConfLastRead[i + 1]);
  for (int k = 0; k < d.N; ++k) {
    SetBit(image, MapsAt(d), k, s.host.ConfRegistered[k]);
    SetBit(image, MapsAt(d), 2L * d.B * 8 + k, s.host.ConfSelected[k]);
  }
  // Comes after the flag loop, which may have written the same bit as the registered flag of
  // conference 25. Callers pass false when that conference exists and the caller is not in it.
  if (host_bit) SetBit(image, MapsAt(d), 25, true);
  image[142] = static_cast<char>(image[142] | 1);
  image[39] = 1;
  return image;
}

TEST(DoorUserFile, ReadsFixedRecordPointersFlagsAndSettings) {
  UserFixture f;
  f.Load(UserDesc{});
  const CallerState& c = f.s.caller;
  EXPECT_EQ(f.s.host.ConferenceCount, 4);
  // The byte 1 in the file becomes -1 in the session.
  EXPECT_EQ(c.ExpertMode, -1);
  EXPECT_EQ(c.ProtocolLetter, "Z");
  EXPECT_EQ(c.SecurityLevel, 20);
  EXPECT_EQ(f.s.caller.PageLength, 22);
  // The file counts conferences from 0 and the session from 1, so 2 becomes 3.
  EXPECT_EQ(c.CurrentConference, 3);
  for (int conf = 0; conf < 4; ++conf) {
    EXPECT_EQ(f.s.host.ConfLastRead[conf + 1], 10 * (conf + 1));
    // A second copy is filled at load time with the same values as the working one.
    EXPECT_EQ(f.s.host.ConfLastReadSaved[conf + 1], 10 * (conf + 1));
    EXPECT_EQ(f.s.host.ConfRegistered[conf], conf == 0 || conf == 2) << conf;
    EXPECT_EQ(f.s.host.ConfSelected[conf], conf >= 2) << conf;
  }
  EXPECT_EQ(f.s.host.ConfLastRead[0], 0);

  // Two digits of the year are kept, so the 1926 in the record equals the fake clock's 2026. That
  // is why the messages of today stay at 7 below.
  EXPECT_EQ(c.LastVisitDate, "261222");
  EXPECT_EQ(c.LastVisitTime, "20:30");
  EXPECT_TRUE(c.ReceiveBulletins.on);
  EXPECT_EQ(c.ReceiveBulletins.text, "Yes");
  EXPECT_FALSE(c.ReceiveNewFiles.on);
  EXPECT_EQ(c.ReceiveNewFiles.text, "No");
  EXPECT_TRUE(c.ReceiveFromYou.on);
  EXPECT_FALSE(c.IncludeAll.on);
  EXPECT_TRUE(c.OnlyToYou.on);
  // The record holds 4, and loading it counts this visit.
  EXPECT_EQ(c.TimesEntered, 5);
  EXPECT_EQ(c.PacketsDownloaded, 3);
  EXPECT_EQ(c.PacketsUploaded, 1);
  EXPECT_EQ(f.s.caller.MessagesToday, 7);
  EXPECT_EQ(c.ArchiverChoice, 1);
}

TEST(DoorUserFile, BlankRecordThenRoundTrip) {
  UserDesc d;
  d.app.reset();
  UserFixture f;
  f.Load(d);
  CallerState& c = f.s.caller;
  EXPECT_EQ(c.TimesEntered, 0);
  // A record never used does not start at 0 messages but at 100, and the visit is not counted.
  EXPECT_EQ(f.s.caller.MessagesToday, 100);
  EXPECT_EQ(c.ArchiverChoice, 1);
  EXPECT_FALSE(c.ReceiveBulletins.on || c.ReceiveNewFiles.on || c.ReceiveFromYou.on || c.OnlyToYou.on ||
               c.IncludeAll.on);
  EXPECT_EQ(c.ReceiveBulletins.text, "No");
  EXPECT_EQ(c.LastVisitDate, "");

  c.ReceiveBulletins = LetterToFlag("Y");
  c.IncludeAll = LetterToFlag("Y");
  c.ProtocolLetter = "G";
  c.PacketsDownloaded = 2;
  c.ArchiverChoice = 2;
  f.s.caller.MessagesToday = 12;
  f.s.host.ConfLastRead[2] = 99;
  f.clock.Set({21, 15, 30});
  const Bytes before = f.Read();
  ASSERT_TRUE(SaveDoorUser(f.s));

  // The default date already matches today's stamp, so the remaining fields are all that need
  // setting.
  AppDesc written;
  written.seconds = 21 * 3600 + 15 * 60 + 30;
  written.settings = "YNNY";
  written.protocol = 'G';
  // The save stores the number as it stands, and the next load adds the visit: 0 is written here
  // and 1 is read back below.
  written.times = 0;
  written.downloaded = 2;
  written.uploaded = 0;
  written.only_to_you = 'N';
  written.today = 12;
  written.archiver = 'B';
  EXPECT_EQ(f.Read(), AfterWrite(before, d, f.s, AppBytes(written), true));

  // A fresh fixture plays the next start of the door, so values can reach it through the file
  // alone.
  UserFixture next;
  next.Write(f.Read());
  LoadDoorUser(next.s);
  EXPECT_EQ(next.s.caller.TimesEntered, 1);
  EXPECT_TRUE(next.s.caller.ReceiveBulletins.on);
  EXPECT_TRUE(next.s.caller.IncludeAll.on);
  EXPECT_EQ(next.s.caller.ArchiverChoice, 2);
  EXPECT_EQ(next.s.caller.MessagesToday, 12) << "the same day keeps the count";
  EXPECT_EQ(next.s.caller.LastVisitTime, "21:15");
  EXPECT_EQ(next.s.host.ConfLastRead[2], 99);
  // G was saved in the application record, but the fixed record still holds Z, and loading takes
  // that one.
  EXPECT_EQ(next.s.caller.ProtocolLetter, "Z") << "the letter comes from the fixed record";
}

TEST(DoorUserFile, ANewDayResetsTheMessagesToday) {
  struct Case {
    int year, month, day;
    int messages;
  };
  // After the matching date, one case each differs in day, month and year, so a comparison that
  // skipped a part would keep the 7 there.
  const Case cases[] = {{1926, 12, 22, 7}, {1926, 12, 21, 0}, {1926, 11, 22, 0}, {1925, 12, 22, 0}};
  for (const Case& k : cases) {
    UserDesc d;
    d.app->year = k.year;
    d.app->month = k.month;
    d.app->day = k.day;
    UserFixture f;
    f.Load(d);
    EXPECT_EQ(f.s.caller.MessagesToday, k.messages) << k.year << "-" << k.month << "-" << k.day;
  }
}

TEST(DoorUserFile, ArchiverLetterBeyondTheTableFallsBackToTheBuiltInEntry) {
  struct Case {
    char letter;
    int choice;
    bool built_in;
    int times_entered;  // 0: the record was not loaded
  };
  // The choice is the letter's code less 64: A is 65 and gives 1. C gives 3, beyond the two
  // entries, so the built-in archiver is put in entry 1 and chosen.
  const Case cases[] = {
      {'A', 1, false, 5}, {'B', 2, false, 5}, {'C', 1, true, 5}, {'\xFF', 1, true, 5},
      {'@', 1, false, 0},  // not above 64: a blank record
  };
  for (const Case& k : cases) {
    UserDesc d;
    d.app->archiver = k.letter;
    UserFixture f;
    f.Load(d);
    const auto& table = f.s.config.ArchiverTable;
    EXPECT_EQ(f.s.caller.ArchiverChoice, k.choice) << k.letter;
    EXPECT_EQ(f.s.caller.TimesEntered, k.times_entered) << k.letter;
    // The built-in entry replaces one and is not added, so the table keeps its size. The check
    // also guards the indexing below.
    ASSERT_EQ(table.size(), 2u);
    if (k.built_in) {
      EXPECT_EQ(table[0].name, "PkZIP / PkunZIP");
      EXPECT_EQ(table[0].pack, "PKZIP -ex -a ");
      EXPECT_EQ(table[0].unpack, "PKUNZIP");
    } else {
      EXPECT_EQ(table[0].name, "ZIP");
    }
    EXPECT_EQ(table[1].name, "ARC") << "only entry 1 is replaced";
  }
  // A choice outside 1-20 is stored as the first archiver.
  UserFixture f;
  f.Load(UserDesc{});
  f.s.caller.ArchiverChoice = 21;
  ASSERT_TRUE(SaveDoorUser(f.s));
  // Offset 20 of the application record is the archiver letter.
  EXPECT_EQ(f.Read()[AppAt(UserDesc{}) + 20], 'A');
}

TEST(DoorUserFile, FortyConferencesUseTheThirdMapAndLeaveTheSecond) {
  UserDesc d;
  d.N = 40;
  // Five bytes hold exactly 40 flags, so the first map is bits 0-39, the second 40-79 and the
  // third 80-119, with no spare bits between them.
  d.B = 5;
  d.pointers.assign(40, 5);
  d.registered = {0, 25, 39};
  d.selected = {1, 39};
  UserFixture f;
  f.Load(d);
  EXPECT_TRUE(f.s.host.ConfSelected[39]);
  EXPECT_FALSE(f.s.host.ConfSelected[5]);
  f.s.host.ConfSelected[1] = false;
  f.s.host.ConfSelected[5] = true;
  f.s.host.ConfRegistered[7] = true;
  f.s.host.ConfRegistered[39] = false;
  // Index 40 is the last conference, since these numbers count from 1.
  f.s.host.ConfLastRead[40] = 1234;
  const Bytes before = f.Read();
  ASSERT_TRUE(SaveDoorUser(f.s));
  // Of the selected flags loaded, 1 was switched off, 39 stays and 5 was added, so those two are
  // all that may be set in the third map.
  const Bytes after = f.Read();

  const std::size_t maps = MapsAt(d);
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(Bit(after, maps, 80 + k), k == 5 || k == 39) << "selected flag of " << k;
    EXPECT_EQ(Bit(after, maps, 40 + k), Bit(before, maps, 40 + k)) << "second map, bit " << 40 + k;
  }
  EXPECT_TRUE(Bit(after, maps, 25));
  // The application record is taken from the result itself, so the whole-file comparison tests
  // everything around it and leaves its contents to the round-trip test.
  const Bytes app = after.substr(AppAt(d), 25);
  EXPECT_EQ(after, AfterWrite(before, d, f.s, app, true));
}

TEST(DoorUserFile, HostBitNeverRegistersTheCallerInConference25) {
  UserDesc d;
  d.N = 40;
  d.B = 5;
  // With 40 conferences, bit 25 is the registered flag of conference 25, where this caller is not
  // registered. Setting it on a save would register the caller there at the next load.
  d.registered = {0};
  UserFixture f;
  f.Load(d);
  const Bytes before = f.Read();
  ASSERT_TRUE(SaveDoorUser(f.s));
  EXPECT_FALSE(Bit(f.Read(), MapsAt(d), 25));
  EXPECT_EQ(f.Read(), AfterWrite(before, d, f.s, f.Read().substr(AppAt(d), 25), false));

  UserFixture next;
  next.Write(f.Read());
  LoadDoorUser(next.s);
  EXPECT_FALSE(next.s.host.ConfRegistered[25]);
}

TEST(DoorUserFile, MapsWiderThanTheConferencesKeepEveryOtherBit) {
  // N = 10, B = 2: bits 20-29 are not selected flags but other maps' bits.
  UserDesc d;
  d.N = 10;
  d.B = 2;
  d.pointers.assign(10, 1);
  d.registered = {0, 1, 9};
  d.selected = {0, 5, 9};
  UserFixture f;
  const Bytes image = UserImage(d);
  f.Write(image);
  LoadDoorUser(f.s);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(f.s.host.ConfSelected[k], k == 0 || k == 5 || k == 9) << k;
  f.s.host.ConfSelected[5] = false;
  f.s.host.ConfSelected[6] = true;
  ASSERT_TRUE(SaveDoorUser(f.s));
  const Bytes after = f.Read();
  const std::size_t maps = MapsAt(d);
  // The selected flags start at 2 * 2 * 8 = 32, by the width of the maps. Counting by conferences
  // would start them at 20, inside the second map.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Bit(after, maps, 32 + k), k == 0 || k == 6 || k == 9) << k;
  for (long n = 20; n < 30; ++n) {
    // A save sets bit 25 itself, as it is no conference's registered flag when there are ten
    // conferences.
    if (n != 25) {
      EXPECT_EQ(Bit(after, maps, n), Bit(image, maps, n)) << "bit " << n;
    }
  }
  EXPECT_EQ(after, AfterWrite(image, d, f.s, after.substr(AppAt(d), 25), true));
}

TEST(DoorUserFile, UnusableFilesStopTheStartUpAndNothingIsWritten) {
  // Builds an image from a changed description, so its header and its length still agree and just
  // the changed property is wrong.
  auto with = [](auto change) {
    UserDesc d;
    change(d);
    return UserImage(d);
  };
  struct Case {
    const char* what;
    std::optional<Bytes> image;  // nullopt: no file
  };
  Bytes short_by_one = UserImage(UserDesc{});
  short_by_one.pop_back();
  Bytes n515 = UserImage(UserDesc{});
  PutI16(n515, 8, 515);
  // Ten conferences announced with maps of one byte (8 bits).
  Bytes narrow = with([](UserDesc& d) {
    d.N = 10;
    d.pointers.assign(10, 0);
    d.registered = d.selected = {};
    // The image is laid out with maps of two bytes and its header is then patched to one. The file
    // is thus longer than announced, and the narrow maps are what is left to reject.
    d.B = 2;
  });
  PutI16(narrow, 12, 1);
  // With S at 180 the fixed record ends at 40 + 180 = 220, short of byte 228, where the last
  // conference ends. With two maps there is no third one for the selected flags.
  const Case cases[] = {
      {"missing", std::nullopt},
      {"shorter than its header announces", short_by_one},
      {"shorter than the header itself", Bytes(20, '\0')},
      {"515 conferences", n515},
      {"a fixed record that does not reach byte 228", with([](UserDesc& d) { d.S = 180; })},
      {"two bit maps only", with([](UserDesc& d) { d.M = 2; })},
      {"maps too narrow for the conferences", narrow},
  };
  for (const Case& k : cases) {
    UserFixture f;
    Bytes image;
    if (k.image) {
      image = *k.image;
      f.Write(image);
    }
    try {
      LoadDoorUser(f.s);
      ADD_FAILURE() << k.what << ": no error";
    } catch (const StartupError& e) {
      EXPECT_NE(e.message.find("USERS.SYS"), std::string::npos) << k.what << ": " << e.message;
    }
    // A save after the failed load must refuse as well and leave the file byte for byte as it was.
    EXPECT_FALSE(SaveDoorUser(f.s)) << k.what;
    if (k.image) {
      EXPECT_EQ(f.Read(), image) << k.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(f.dir / "USERS.SYS"));
    }
  }
}

TEST(DoorUserFile, DayNumbersAndFlagLetters) {
  struct Day {
    int yy, month, day;
    int number;
    const char* stamp;
  };
  // Two-digit years belong to the 1900s, so 26 is 1926 and 0 is 1900. Each number is also turned
  // back into its stamp, cut to the 16 bits that the record has for it.
  const Day days[] = {
      {79, 12, 31, 0, "791231"},
      {80, 1, 1, 1, "800101"},
      {91, 7, 29, Days(1991, 7, 29), "910729"},
      {26, 12, 22, Days(1926, 12, 22), "261222"},  // before 1980: negative
      {0, 3, 1, Days(1900, 3, 1), "000301"},
  };
  for (const Day& k : days) {
    EXPECT_EQ(DayNumber(k.yy, k.month, k.day), k.number) << k.stamp;
    EXPECT_EQ(DateOfDayNumber(static_cast<std::int16_t>(k.number)), k.stamp);
  }
  // The century is dropped, so 2026 gives the same stamp as 1926 above.
  EXPECT_EQ(DateStamp({2026, 12, 22}), "261222");
  EXPECT_EQ(DateStamp({2001, 2, 3}), "010203");

  struct Letter {
    const char* text;
    bool on;
  };
  // A capital Y at the start means yes, whatever follows it. A small y, a blank and an empty text
  // all mean no, and the stored text becomes "Yes" or "No" whatever was given.
  for (const Letter& k : {Letter{"Y", true}, Letter{"Yes", true}, Letter{"y", false}, Letter{"N", false},
                          Letter{"", false}, Letter{" ", false}}) {
    const Setting setting = LetterToFlag(k.text);
    EXPECT_EQ(setting.on, k.on) << '"' << k.text << '"';
    EXPECT_EQ(setting.text, k.on ? "Yes" : "No");
    EXPECT_EQ(FlagToLetter(setting), k.on ? 'Y' : 'N');
  }
}

}  // namespace
}  // namespace satchel
