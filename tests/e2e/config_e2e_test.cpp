// The C command for real: the caller changes packet settings, pointers and
// conference flags on the sample node, logs off with G, and USERS.SYS and the
// next visit's download show the changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "common/bytes.h"
#include "e2e/door_session.h"
#include "mkbbs/sim_door_files.h"
#include "mkbbs/sim_lists.h"

namespace satchel::e2e {
namespace {

using ConfigE2e = NodeTest;

constexpr char kCommandPrompt[] = " Command? ";
constexpr char kMenuPrompt[] = "<ENTER> to Return to Main? ";
constexpr char kConferencePrompt[] = "(ENTER) = Next Screen? ";
constexpr char kPointerPrompt[] = "your choice (ENTER)=Quit? ";

std::string Plain(const std::string& text) {
  static const std::regex ansi("\x1B\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(text, ansi, "");
}

// A file of the door's directory, found case-blind as the door finds it.
std::string DoorFile(const SampleNode& node, const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator(node.DoorDir())) {
    std::string n = e.path().filename().string();
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == name) return e.path().string();
  }
  return node.DoorDir() + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The sample's node with a second archiver and a second protocol to choose.
void OfferTwoOfEach(const SampleNode& node) {
  const std::string cfg_path = node.ConfigFile();
  std::string cfg = ReadFile(cfg_path);
  const std::string one = "1\r\nZIP\r\nunzip -o -j -qq\r\nzip -q -j\r\n";
  std::size_t at = cfg.find(one);
  ASSERT_NE(at, std::string::npos) << cfg;
  cfg.replace(at, one.size(), "2\r\nZIP\r\nunzip -o -j -qq\r\nzip -q -j\r\nZIP, stored\r\nunzip -o -j -qq\r\nzip -q -j -0\r\n");
  WriteFile(cfg_path, cfg);
  hostsim::SimProtocol x;
  x.Letter = 'X';
  x.Name = "Xmodem (single file)";
  WriteFile(DoorFile(node, "PROTOCOL.LST"), hostsim::ProtocolListFile({hostsim::SimProtocol{}, x}));
}

// The caller's turn: type, then wait for what the door says next. The text
// between the two is the answer to look at.
struct Caller {
  PtyCaller pty;
  std::string Step(const std::string& keys, const std::string& until) {
    pty.TakeOutput();
    EXPECT_TRUE(pty.Send(keys)) << keys;
    bool seen = pty.Expect(until);
    // The menus' prompts purge the line once they are drawn: the next key
    // goes out only when the door waits for it.
    if (seen) seen = pty.WaitUntilWaiting();
    std::string out = Plain(pty.output());
    EXPECT_TRUE(seen) << "typed " << keys << ", waited for " << until << ":\n" << out;
    return out;
  }
};

struct Stored {
  std::vector<std::int32_t> pointers;
  std::vector<bool> registered, selected;
  std::string app;
};

Stored ReadStored(const SampleNode& node) {
  const std::string image = ReadFile(node.DoorUser());
  // The selected flags live in the third bit map, whatever its size.
  const hostsim::DoorUserConferences c = hostsim::ReadDoorUserConferences(image);
  Stored s{c.pointers, c.registered, c.selected, {}};
  s.app = image.substr(hostsim::DoorUserLayoutOf(image).app, hostsim::kAppRecordSize);
  return s;
}

// A one-entry row of the conference screen, spelled out column by column:
// number (5), name (13), last read (7), flag (11), two blanks apart.
std::string Row(int number, const std::string& name, int last_read, bool selected) {
  const std::string n = std::to_string(number), r = std::to_string(last_read);
  return std::string(5 - n.size(), ' ') + n + "  " + name + std::string(13 - name.size(), ' ') + "  " +
         std::string(7 - r.size(), ' ') + r + "  " + (selected ? "Yes        " : "No         ") + "\r\n";
}

void LogOff(Caller& c) {
  ASSERT_TRUE(c.pty.Send("G\r"));
  EXPECT_EQ(c.pty.WaitExit(), 0) << Plain(c.pty.output());
}

TEST_F(ConfigE2e, SwitchesArchiverAndProtocolAreStoredAtLogoff) {
  OfferTwoOfEach(node);
  const Stored before = ReadStored(node);
  ASSERT_EQ(before.app.substr(6, 4), "YYNY");  // bulletins, new files, from you, to ALL
  ASSERT_EQ(before.app[20], 'A');

  Caller c;
  ASSERT_TRUE(node.StartDoor(c.pty));
  ASSERT_TRUE(c.pty.Expect(kCommandPrompt)) << c.pty.output();
  std::string menu = c.Step("C\r", kMenuPrompt);
  EXPECT_NE(menu.find("(1) Receive NEW Bulletins       : Yes\r\n"), std::string::npos) << menu;
  EXPECT_NE(menu.find("(6) Archive Format you now use  : ZIP\r\n"), std::string::npos) << menu;
  EXPECT_NE(menu.find("(7) Current Transfer Protocol   : Zmodem (batch)\r\n"), std::string::npos) << menu;

  // 1 twice: the setting and its text come back.
  EXPECT_NE(c.Step("1", kMenuPrompt).find("Receive NEW Bulletins       : No\r\n"), std::string::npos);
  EXPECT_NE(c.Step("1", kMenuPrompt).find("Receive NEW Bulletins       : Yes\r\n"), std::string::npos);
  EXPECT_NE(c.Step("3", kMenuPrompt).find("Receive Messages From You   : Yes\r\n"), std::string::npos);

  // 6: only a number of the list is taken.
  std::string list = c.Step("6", "(ENTER Aborts)? ");
  EXPECT_NE(list.find("(1) ZIP\r\n(2) ZIP, stored\r\n"), std::string::npos) << list;
  for (const char* ignored : {"0\r", "99\r", "B\r"}) {
    EXPECT_NE(c.Step(ignored, kMenuPrompt).find("Archive Format you now use  : ZIP\r\n"), std::string::npos)
        << ignored;
    c.Step("6", "(ENTER Aborts)? ");
  }
  EXPECT_NE(c.Step("2\r", kMenuPrompt).find("Archive Format you now use  : ZIP, stored\r\n"), std::string::npos);

  // 7: Enter keeps the protocol, an unknown letter leaves none, then X.
  std::string ask = c.Step("7", "? ");
  EXPECT_NE(ask.find("(Z) Zmodem (batch)\r\n(X) Xmodem (single file)\r\n"), std::string::npos) << ask;
  EXPECT_NE(ask.find("Select a default file transfer protocol ( Enter ) = Z? "), std::string::npos) << ask;
  EXPECT_NE(c.Step("\r", kMenuPrompt).find("Current Transfer Protocol   : Zmodem (batch)\r\n"), std::string::npos);
  c.Step("7", "? ");
  EXPECT_NE(c.Step("Q\r", kMenuPrompt).find("Current Transfer Protocol   : None\r\n"), std::string::npos);
  c.Step("7", "? ");
  EXPECT_NE(c.Step("x\r", kMenuPrompt).find("Current Transfer Protocol   : Xmodem (single file)\r\n"),
            std::string::npos);

  c.Step("\r", kCommandPrompt);
  LogOff(c);

  const Stored after = ReadStored(node);
  EXPECT_EQ(after.app.substr(6, 4), "YYYY");
  EXPECT_EQ(after.app[10], 'X');   // the protocol letter
  EXPECT_EQ(after.app[17], 'N');   // only to you
  EXPECT_EQ(after.app[20], 'B');   // the second archiver
  EXPECT_EQ(after.pointers, before.pointers);
  EXPECT_EQ(after.selected, before.selected);
}

TEST_F(ConfigE2e, PointersAndConferenceFlagsReachUsersSysAndTheNextDownload) {
  const std::string door_info = ReadFile(node.DoorInfo());
  const Stored before = ReadStored(node);
  ASSERT_EQ(before.pointers, (std::vector<std::int32_t>{150, 30, 0, 140}));
  ASSERT_EQ(before.selected, (std::vector<bool>{true, true, true, true}));
  ASSERT_EQ(before.registered, (std::vector<bool>{false, true, false, true}));

  Caller c;
  ASSERT_TRUE(node.StartDoor(c.pty));
  ASSERT_TRUE(c.pty.Expect(kCommandPrompt)) << c.pty.output();
  c.Step("C\r", kMenuPrompt);

  // 8 with Enter changes nothing; with H every base's high number is read.
  std::string ask = c.Step("8", "(ENTER= Abort? ");
  EXPECT_NE(ask.find("Set ALL high message read pointers to:\r\n(H) High Message or (L) Low Message (H/L) "),
            std::string::npos)
      << ask;
  EXPECT_EQ(c.Step("\r", kMenuPrompt).find("now set to the"), std::string::npos);
  c.Step("8", "(ENTER= Abort? ");
  EXPECT_NE(c.Step("H\r", "Press (Enter) ").find("All message read pointers are now set to the high message number!"),
            std::string::npos);
  c.Step("\r", kMenuPrompt);

  // The screen lists 0, 1 and 3; conference 2 is above the caller's level.
  std::string page = c.Step("9", kConferencePrompt);
  EXPECT_NE(page.find("Page 1 of 1              Conference Select Screen"), std::string::npos) << page;
  EXPECT_NE(page.find(Row(0, "Main Board", 200, true) + Row(1, "Registered", 40, true) +
                      Row(3, "Programming", 160, true) + std::string(78, '-')),
            std::string::npos)
      << page;
  c.Step("2\r", kConferencePrompt);  // not usable: nothing happens
  EXPECT_NE(c.Step("D\r", "(Y/N)? ").find("Deselect all Conferences? (Y/N)? "), std::string::npos);
  c.Step("Y\r", "Are you Sure? ");
  c.Step("Y\r", kConferencePrompt);
  EXPECT_NE(c.Step("\r", kConferencePrompt).find(Row(0, "Main Board", 200, false)), std::string::npos);
  c.Step("S\r", kConferencePrompt);
  c.Step("1\r", kConferencePrompt);  // off again
  c.Step("0\r", kConferencePrompt);  // off
  std::string shown = c.Step("0\r", kPointerPrompt);  // and on again
  EXPECT_NE(shown.find("Selected Conference: " + PadField("Main Board", 25) +
                       "\r\nHigh Message Number: 200\r\nLow Message Number : 1\r\n  Last Read Pointer: 200\r\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("JOHN, your choice (ENTER)=Quit? "), std::string::npos) << shown;
  c.Step("600\r", kConferencePrompt);  // above the high number: ignored
  c.Step("0\r", kConferencePrompt);
  c.Step("0\r", kPointerPrompt);
  c.Step("190\r", kConferencePrompt);
  c.Step("3\r", kConferencePrompt);
  c.Step("3\r", kPointerPrompt);
  std::string again = c.Step("-50\r", kConferencePrompt);
  EXPECT_EQ(again.find("Page "), std::string::npos) << "asked again, not redrawn";
  std::string redrawn = c.Step("\r", kConferencePrompt);
  EXPECT_NE(redrawn.find(Row(0, "Main Board", 190, true) + Row(1, "Registered", 40, false) +
                         Row(3, "Programming", 110, true)),
            std::string::npos)
      << redrawn;
  c.Step("Q\r", kMenuPrompt);
  c.Step("\r", kCommandPrompt);
  LogOff(c);

  const Stored after = ReadStored(node);
  EXPECT_EQ(after.pointers, (std::vector<std::int32_t>{190, 40, 20, 110}));
  EXPECT_EQ(after.selected, (std::vector<bool>{true, false, false, true}));
  // The public conference is saved as registered once listed.
  EXPECT_EQ(after.registered, (std::vector<bool>{true, true, false, true}));

  // The next visit: the host hands over the same door information again,
  // and the download scans only conferences 0 and 3 from the new pointers.
  WriteFile(node.DoorInfo(), door_info);
  Caller next;
  ASSERT_TRUE(node.StartDoor(next.pty));
  ASSERT_TRUE(next.pty.Expect(kCommandPrompt)) << next.pty.output();
  std::string table = next.Step("D\r", "Do you want to download this packet? ");
  // Number, name (25), high and last read (6 each), two blanks apart.
  EXPECT_NE(table.find("    0  Main Board" + std::string(15 + 2 + 3, ' ') + "200     190"), std::string::npos)
      << table;
  EXPECT_NE(table.find("    3  Programming" + std::string(14 + 2 + 3, ' ') + "160     110"), std::string::npos)
      << table;
  EXPECT_EQ(table.find("Registered"), std::string::npos) << table;
  next.Step("N\r", kCommandPrompt);
  ASSERT_TRUE(next.pty.Send("Q\r"));
  EXPECT_EQ(next.pty.WaitExit(), 0);
  EXPECT_EQ(ReadStored(node).pointers, after.pointers);
}

TEST_F(ConfigE2e, LowAndAnyLaterLetterSetTheLowNumbers) {
  const std::string door_info = ReadFile(node.DoorInfo());
  // One visit each: the ranges are read by H, then the letter sets the lows.
  for (const char* letter : {"X\r", "L\r"}) {
    WriteFile(node.DoorInfo(), door_info);
    Caller c;
    ASSERT_TRUE(node.StartDoor(c.pty));
    ASSERT_TRUE(c.pty.Expect(kCommandPrompt)) << c.pty.output();
    c.Step("C\r", kMenuPrompt);
    c.Step("8", "(ENTER= Abort? ");
    c.Step("H\r", "Press (Enter) ");
    c.Step("\r", kMenuPrompt);
    c.Step("8", "(ENTER= Abort? ");
    EXPECT_NE(c.Step(letter, "Press (Enter) ").find("now set to the low message number!"), std::string::npos)
        << letter;
    c.Step("\r", kMenuPrompt);
    c.Step("\r", kCommandPrompt);
    LogOff(c);
    EXPECT_EQ(ReadStored(node).pointers, (std::vector<std::int32_t>{1, 1, 1, 101})) << letter;
  }
}

}  // namespace
}  // namespace satchel::e2e
