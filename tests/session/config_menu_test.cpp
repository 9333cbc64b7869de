// The configuration menu on the fake line: its layout, the switches, the
// archiver and protocol choices, and setting all pointers high or low.
#include "session/config_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mkbbs/sim_message_base.h"
#include "support/scripted_answers.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::AnsweringFixture;
using testing::Esc;
using testing::ScratchDir;

// Plays scripted keys and answers to the configuration menu and checks its text and the settings
// it changes. MenuFixture supplies archivers and protocols, and PointerFixture adds conferences
// with message bases on disk. The menu is drawn again after an item is done, so the second drawing
// from Menus shows what the first choice changed. Settings are prepared before Run, whose script
// needs a last Enter to leave the menu.
constexpr char kMenuPrompt[] = "Enter your choice or <ENTER> to Return to Main? ";

struct MenuFixture : AnsweringFixture {
  MenuFixture() {
    s.config.ArchiverTable = {{"ZIP", "unzip", "zip"}, {"ARJ", "arj x", "arj a"}, {"LHA", "lha x", "lha a"}};
    // Entry 0 is an empty protocol, so a ProtocolChoice of 0 can stand for none and the real
    // choices start at 1. ArchiverTable has no such entry: its choice 1 is the element at index 0.
    s.packet.ProtocolList = {Protocol{}, {"Z", 0, "Zmodem (batch)", "sz", "rz"}, {"X", 1, "Xmodem", "sx", "rx"}};
    s.packet.ProtocolChoice = 1;
    // Letter and choice describe the same protocol and are set together, here both for the first
    // real entry.
    s.caller.ProtocolLetter = "Z";
  }
  // The session must still be running and the script used up, so a prompt too many and a prompt
  // too few both fail.
  void Run(std::vector<std::string> answers) {
    Answers(std::move(answers));
    ConfigurationMenu(s);
    EXPECT_FALSE(s.run.SessionEnding) << "the script ran out: " << link.sent;
    EXPECT_TRUE(pending->empty());
  }
  // Each drawing of the menu, from its form feed to its prompt.
  std::vector<std::string> Menus() const {
    std::vector<std::string> out;
    const std::string& t = link.sent;
    const std::string title = "Satchel Configuration Menu";
    for (std::size_t at = t.find(title); at != std::string::npos; at = t.find(title, at + 1)) {
      // The search goes backwards from the title to the form feed, to take in the cursor movement
      // or blank lines sent between them.
      std::size_t start = t.rfind('\f', at);
      std::size_t end = t.find(kMenuPrompt, at);
      // sizeof counts the closing NUL of the prompt, hence the - 1. A drawing whose prompt is
      // missing runs on to the end of the text.
      out.push_back(end == std::string::npos ? t.substr(start) : t.substr(start, end + sizeof kMenuPrompt - 1 - start));
    }
    return out;
  }
};

// The text after the lead that places the menu. Just three values vary; the others are fixed, so
// item 3 fits a fixture in which ReceiveFromYou has been switched on.
std::string MenuBody(const std::string& s1, const std::string& archiver, const std::string& protocol) {
  return std::string("\r\n") + std::string(20, ' ') + "Satchel Configuration Menu\r\n\r\n" +
         "(1) Receive NEW Bulletins       : " + s1 + "\r\n" +
         "(2) Receive NEW Files List      : No\r\n" +
         "(3) Receive Messages From You   : Yes\r\n" +
         "(4) Receive ONLY Messages To You: No\r\n" +
         "(5) Include Mail to 'ALL'       : No\r\n" +
         "(6) Archive Format you now use  : " + archiver + "\r\n" +
         "(7) Current Transfer Protocol   : " + protocol + "\r\n" +
         "(8) Set Pointers to High or Low Message Number\r\n" +
         "(9) Set Conference Scans and Message Pointers\r\n" + "\r\n" + kMenuPrompt;
}

TEST(ConfigurationMenu, LaysOutTheMenuForAnsiAndPlainCallers) {
  for (int ansi : {1, 0}) {
    MenuFixture f;
    f.s.term.AnsiCapable = ansi;
    f.s.caller.ReceiveFromYou = {true, "Yes"};
    f.Run({"\r"});
    // A caller with ANSI gets one cursor movement to row 5, column 20, while a plain one gets five
    // lines with a blank in each and then 20 blanks.
    std::string lead = ansi ? Esc("[5;20H") : std::string(" \r\n \r\n \r\n \r\n \r\n") + std::string(20, ' ');
    ASSERT_EQ(f.Menus().size(), 1u);
    EXPECT_EQ(f.Menus()[0], "\f" + lead + MenuBody("No", "ZIP", "Zmodem (batch)")) << ansi;
    // Locally the menu starts below row 5, whatever the caller's terminal.
    EXPECT_EQ(f.Row(6).substr(0, 46), std::string(20, ' ') + "Satchel Configuration Menu");
    // The title is in row 6 and a blank row follows, so item 1 is in row 8 and item 9 in row 16.
    EXPECT_EQ(f.Row(8).substr(0, 37), "(1) Receive NEW Bulletins       : No ");
    EXPECT_EQ(f.Row(16).substr(0, 50), "(9) Set Conference Scans and Message Pointers     ");
    EXPECT_EQ(f.console.screen().At(1, 1).attr, 0x0F);
  }
}

TEST(ConfigurationMenu, ColoursTheItemNumbersAndValues) {
  MenuFixture f;
  ToggleGraphics(f.s);
  // Switching the graphics on may send text of its own, so the line is emptied before the menu is
  // drawn.
  f.link.TakeSent();
  f.Run({"\r"});
  const std::string white = Esc("[1;37m"), red = Esc("[1;31m"), cyan = Esc("[1;36m"), yellow = Esc("[1;33m");
  EXPECT_NE(f.link.sent.find(white + "(" + red + "1" + white + ") " + cyan + "Receive NEW Bulletins       : " +
                             yellow + "No\r\n"),
            std::string::npos);
  // Item 8 has no value behind it, so its line ends in cyan without a change to yellow.
  EXPECT_NE(f.link.sent.find(white + "(" + red + "8" + white + ") " + cyan +
                             "Set Pointers to High or Low Message Number\r\n"),
            std::string::npos);
}

// A setting holds a flag and the text shown for it, and a press must change both together.
// Checking all five each time shows that an item does not touch its neighbours.
TEST(ConfigurationMenu, EachSwitchInvertsItsOwnSettingAndPressingTwiceRestoresIt) {
  for (int item = 1; item <= 5; ++item) {
    MenuFixture f;
    CallerState& c = f.s.caller;
    // In the order of the menu, so item n is at index n - 1.
    const Setting* settings[] = {&c.ReceiveBulletins, &c.ReceiveNewFiles, &c.ReceiveFromYou, &c.OnlyToYou,
                                 &c.IncludeAll};
    // Menu items are taken as single keys without an Enter; the "\r" is a separate answer that
    // leaves the menu.
    f.Run({std::string(1, static_cast<char>('0' + item)), "\r"});
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(settings[k - 1]->on, k == item) << item << " " << k;
      EXPECT_EQ(settings[k - 1]->text, k == item ? "Yes" : "No") << item << " " << k;
    }
    ASSERT_EQ(f.Menus().size(), 2u);
    // Counted over both drawings: none in the first and one in the second.
    EXPECT_EQ(f.Count(": Yes\r\n"), 1);
  }
  MenuFixture f;
  f.Run({"1", "1", "\r"});
  std::vector<std::string> menus = f.Menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_NE(menus[1].find("Receive NEW Bulletins       : Yes\r\n"), std::string::npos);
  EXPECT_NE(menus[2].find("Receive NEW Bulletins       : No\r\n"), std::string::npos);
  EXPECT_FALSE(f.s.caller.ReceiveBulletins.on);
  EXPECT_EQ(f.s.caller.ReceiveBulletins.text, "No");
}

// The answer is read as a leading number, so "2X" is 2. Numbers outside 1 to 3, letters and a bare
// Enter keep the archiver in use, here the first.
TEST(ConfigurationMenu, TheArchiverTakesOnlyANumberOfTheTable) {
  struct Case {
    std::string answer;
    int choice;
  };
  const Case cases[] = {{"2\r", 2}, {"3\r", 3}, {"0\r", 1}, {"4\r", 1}, {"99\r", 1},
                        {"B\r", 1}, {"\r", 1},  {"-2\r", 1}, {"2X\r", 2}};
  for (const Case& c : cases) {
    MenuFixture f;
    f.Run({"6", c.answer, "\r"});
    EXPECT_EQ(f.s.caller.ArchiverChoice, c.choice) << c.answer;
    EXPECT_NE(f.link.sent.find("6 \r\n\r\nSelect an archive format to use!\r\n\r\n(1) ZIP\r\n(2) ARJ\r\n(3) LHA\r\n"
                               "\r\nEnter of archive type to use (ENTER Aborts)? "),
              std::string::npos)
        << c.answer;
    ASSERT_EQ(f.Menus().size(), 2u);
    const std::string names[] = {"ZIP", "ARJ", "LHA"};
    EXPECT_NE(f.Menus()[1].find("Archive Format you now use  : " + names[c.choice - 1] + "\r\n"),
              std::string::npos);
  }
}

TEST(ConfigurationMenu, LongNamesAreCutTo44CharactersOnTheMenuOnly) {
  MenuFixture f;
  const std::string long_name(50, 'A');
  f.s.config.ArchiverTable[0].name = long_name;
  f.s.packet.ProtocolList[1].name = std::string(50, 'P');
  f.Run({"6", "\r", "\r"});
  // The colon before and the line end after the 44 letters pin the length: one letter more or
  // fewer would not match.
  EXPECT_NE(f.Menus()[0].find(": " + std::string(44, 'A') + "\r\n"), std::string::npos);
  EXPECT_NE(f.Menus()[0].find(": " + std::string(44, 'P') + "\r\n"), std::string::npos);
  EXPECT_NE(f.link.sent.find("(1) " + long_name + "\r\n"), std::string::npos);
}

// Letters match in either case and are kept as the table has them, so "x" gives "X". An unknown
// letter clears both letter and choice, while Enter changes nothing. Without a current letter the
// prompt offers no default.
TEST(SelectProtocol, EnterKeepsTheLetterAndAnUnknownOneLeavesNone) {
  struct Case {
    std::string current;
    std::string answer;
    std::string letter;
    int choice;
    std::string shown;
  };
  const Case cases[] = {
      {"Z", "\r", "Z", 1, "Zmodem (batch)"}, {"Z", "X\r", "X", 2, "Xmodem"},
      {"Z", "x\r", "X", 2, "Xmodem"},        {"Z", "Q\r", "", 0, "None"},
      {"", "\r", "", 0, "None"},             {"", "Z\r", "Z", 1, "Zmodem (batch)"},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.s.caller.ProtocolLetter = c.current;
    // Keeps the choice in step with the letter: 0 when there is none.
    f.s.packet.ProtocolChoice = c.current.empty() ? 0 : 1;
    f.Run({"7", c.answer, "\r"});
    EXPECT_EQ(f.s.caller.ProtocolLetter, c.letter) << c.answer;
    EXPECT_EQ(f.s.packet.ProtocolChoice, c.choice) << c.answer;
    EXPECT_NE(f.Menus().at(1).find("Current Transfer Protocol   : " + c.shown + "\r\n"), std::string::npos)
        << c.answer;
    const std::string list = "7 \r\n \r\n(Z) Zmodem (batch)\r\n(X) Xmodem\r\n";
    const std::string ask = c.current.empty() ? "\nSelect a default file transfer protocol \r\n? "
                                              : "\nSelect a default file transfer protocol ( Enter ) = Z? ";
    EXPECT_NE(f.link.sent.find(list + ask), std::string::npos) << c.answer;
  }
}

// Calls the selection without the menu, so the script is one answer and needs no Enter to leave.
// The kind is the second field of the Xmodem entry.
TEST(SelectProtocol, KeepsTheKindOfTheChosenProtocol) {
  MenuFixture f;
  f.Answers({"X\r"});
  SelectProtocol(f.s);
  EXPECT_EQ(f.s.packet.ProtocolKind, 1);
  EXPECT_EQ(f.s.packet.ProtocolChoice, 2);
}

// Three conferences whose bases hold 101-160, 1-40, and a missing file.
struct PointerFixture : MenuFixture {
  ScratchDir dir;
  PointerFixture() {
    HostState& h = s.host;
    h.ConferenceCount = 3;
    h.ConferenceTable.assign(4, {});
    h.ConfHighMsg.assign(4, 0);
    h.ConfLowMsg.assign(4, 0);
    const std::pair<int, int> ranges[] = {{101, 160}, {1, 40}};
    for (int e = 1; e <= 3; ++e) {
      std::string path = dir / ("BASE" + std::to_string(e));
      // The third base gets a path but no file, which makes reading its range fail.
      if (e <= 2) {
        hostsim::SimBase base;
        base.LowMessage = ranges[e - 1].first;
        base.HighMessage = ranges[e - 1].second;
        hostsim::WriteMessageBase(path, base);
      }
      h.ConferenceTable[e].ConfMessagePath = PadField(path, 40);
      h.ConfLastRead[e] = 120;
    }
    h.ConfHighMsg[2] = 30;  // already read, kept as it is
    h.ConfLowMsg[2] = 3;
    h.ConfLastRead[4] = 77;  // beyond the conferences: never touched
  }
  std::vector<std::int32_t> Pointers() const {
    // The fourth value lies past the three conferences and shows whether a loop runs too far.
    return {s.host.ConfLastRead[1], s.host.ConfLastRead[2], s.host.ConfLastRead[3], s.host.ConfLastRead[4]};
  }
};

TEST(ConfigurationMenu, PointersGoHighOrLowByTheLetter) {
  using P = std::vector<std::int32_t>;
  struct Case {
    std::vector<std::string> answers;
    P pointers;
    std::string word;  // empty: nothing was set
  };
  const Case cases[] = {
      {{"\r"}, P{120, 120, 120, 77}, ""},
      {{"A\r"}, P{120, 120, 120, 77}, ""},
      {{"5\r"}, P{120, 120, 120, 77}, ""},
      // High: conference 0 is read first; conference 2's base is missing and
      // its pointer stays rather than falling to 0.
      {{"H\r", "\r"}, P{160, 30, 120, 77}, "high"},
      {{"h\r", "\r"}, P{160, 30, 120, 77}, "high"},
      // Low and any later letter: the low numbers as held, no base read.
      {{"L\r", "\r"}, P{0, 3, 0, 77}, "low"},
      {{"X\r", "\r"}, P{0, 3, 0, 77}, "low"},
  };
  for (const Case& c : cases) {
    PointerFixture f;
    std::vector<std::string> answers{"8"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    // Leaves the menu. The "\r" after H or L in the table is another one: it answers the "Press
    // (Enter)" pause, which an abandoned choice does not reach.
    answers.push_back("\r");
    f.Run(answers);
    // For H the pointers become 160 from the base, 30 as held although that base goes up to 40,
    // and 120 as before. For L the first becomes 0 although its base starts at 101, because low
    // numbers are not looked up.
    EXPECT_EQ(f.Pointers(), c.pointers) << c.answers[0];
    EXPECT_NE(f.link.sent.find("8 \r\n\r\nSet ALL high message read pointers to:\r\n"
                               "(H) High Message or (L) Low Message (H/L) (ENTER= Abort? "),
              std::string::npos);
    const std::string done = "All message read pointers are now set to the " + c.word + " message number!\r\n";
    EXPECT_EQ(f.Count(done), c.word.empty() ? 0 : 1) << c.answers[0];
    EXPECT_EQ(f.Count("Press (Enter) "), c.word.empty() ? 0 : 1) << c.answers[0];
    EXPECT_EQ(f.Menus().size(), 2u);
  }
  // High reads a base only where the number is not known yet.
  PointerFixture f;
  f.Run({"8", "H\r", "\r", "\r"});
  // One read fills in both ends of the range, the low number too, although just the high one was
  // asked for.
  EXPECT_EQ(f.s.host.ConfHighMsg[1], 160);
  EXPECT_EQ(f.s.host.ConfLowMsg[1], 101);
  EXPECT_EQ(f.s.host.ConfHighMsg[2], 30);
  EXPECT_EQ(f.s.host.ConfLowMsg[2], 3);
}

TEST(ConfigurationMenu, ItemNineOpensTheConferenceScreenAndComesBack) {
  PointerFixture f;
  f.s.host.ConfPublic[1] = 1;
  // Read in turn: 9 opens the screen, 0 selects conference 0, Enter keeps its pointer, Q goes
  // back, and the last Enter leaves the menu.
  f.Run({"9", "0\r", "\r", "Q\r", "\r"});
  EXPECT_TRUE(f.s.host.ConfSelected[0]);
  // Selecting a conference also registers the caller in it; the fixture had not set this flag.
  EXPECT_TRUE(f.s.host.ConfRegistered[0]);
  EXPECT_EQ(f.Count("Page 1 of 1              Conference Select Screen"), 1);
  ASSERT_EQ(f.Menus().size(), 2u);
}

TEST(ConfigurationMenu, CarrierLossAtAnyPromptEndsTheMenu) {
  // The prompt at which the line drops, reached by the answers before it.
  struct Case {
    std::vector<std::string> answers;
    const char* drop_at;
  };
  const Case cases[] = {
      {{}, kMenuPrompt},
      {{"6"}, "(ENTER Aborts)? "},
      {{"7"}, "( Enter ) = Z? "},
      {{"8"}, "(ENTER= Abort? "},
      {{"8", "H\r"}, "Press (Enter) "},
      {{"9"}, "(ENTER) = Next Screen? "},
  };
  for (const Case& c : cases) {
    PointerFixture f;
    f.Answers(c.answers);
    // The fixture's hook plays the script, so a copy is kept in `inner` and called from the new
    // one. Without it the answers that lead to the later prompts would not be typed.
    f.console.on_poll = [&f, &c, inner = f.console.on_poll] {
      // Both conditions are needed: the menu prompt is also passed on the way to the others, and
      // the line may drop just when the answers are used up.
      if (f.pending->empty() && f.link.sent.ends_with(c.drop_at)) f.link.carrier = false;
      return inner();
    };
    ConfigurationMenu(f.s);
    EXPECT_TRUE(f.s.run.SessionEnding) << c.drop_at;
    // One drawing: after the loss the menu does not come up again, not even from a prompt inside
    // an item.
    EXPECT_EQ(f.Menus().size(), 1u) << c.drop_at;
  }
}

}  // namespace
}  // namespace satchel
