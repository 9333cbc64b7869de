// The protocol list file and the choice of protocol by letter.
#include "packet/protocol_list.h"

#include "mkbbs/sim_files.h"
#include "packet_fixture.h"

namespace satchel {
namespace {

// Checks how protocol list text becomes the entries of s.packet.ProtocolList and how one of them
// is chosen. The text holds a count, then three lines per protocol: descriptor, send command and
// receive command. Entry 0 stays blank, so protocols are numbered from 1 and a choice of 0 means
// none. ReadProtocolList loads the configured file, and MatchProtocol then works on the list that
// the last parse left in the session.
class ProtocolListTest : public testing::PacketTest {};

TEST_F(ProtocolListTest, DescriptorLetterKindAndName) {
  struct Case {
    const char* descriptor;
    const char* letter;
    int kind;
    const char* name;
  };
  const Case cases[] = {
      {"Z0 Zmodem", "Z", 0, "Zmodem"},
      {"z1 Zmodem both ways", "Z", 1, "Zmodem both ways"},
      {"YX Ymodem", "Y", 0, "Ymodem"},   // a letter as kind counts as 0
      {"X9-Xmodem", "X", 9, "Xmodem"},  // character 3 is not used
      {"K", "K", 0, ""},
  };
  for (const Case& c : cases) {
    // A parse replaces the previous list, so the size stays at 2 from row to row. In "z1 Zmodem
    // both ways" the letter becomes Z, the kind 1, and the name starts at the fourth character.
    ParseProtocolList(s, std::string("1\r\n") + c.descriptor + "\r\nsz -q\r\nrz -q -y\r\n");
    ASSERT_EQ(s.packet.ProtocolList.size(), 2u) << c.descriptor;
    const Protocol& p = s.packet.ProtocolList[1];
    EXPECT_EQ(p.letter, c.letter) << c.descriptor;
    EXPECT_EQ(p.kind, c.kind) << c.descriptor;
    EXPECT_EQ(p.name, c.name) << c.descriptor;
    EXPECT_EQ(p.send, "sz -q");
    EXPECT_EQ(p.receive, "rz -q -y");
  }
}

TEST_F(ProtocolListTest, LongTextsAreCut) {
  const std::string name(70, 'n');
  // 83 characters, of which 63 are kept: "sz " and 60 of the 80 letters.
  const std::string command = "sz " + std::string(80, 'a');
  ParseProtocolList(s, "1\r\nZ0 " + name + "\r\n" + command + "\r\n" + command + "\r\n");
  const Protocol& p = s.packet.ProtocolList[1];
  EXPECT_EQ(p.name, name.substr(0, 55));
  EXPECT_EQ(p.send, command.substr(0, 63));
  EXPECT_EQ(p.receive, command.substr(0, 63));
}

TEST_F(ProtocolListTest, CountAsAnItemAndItsLimits) {
  std::string many = "30\r\n";
  // The letters run from A to Z and begin again at A for the last four. Only 26 protocols are
  // kept, which makes 27 entries with entry 0.
  for (int i = 0; i < 30; ++i) many += std::string(1, static_cast<char>('A' + i % 26)) + "0 P\r\ns\r\nr\r\n";
  struct Case {
    const char* label;
    std::string text;
    std::size_t entries;  // entry 0 included
  };
  // In the comma row the first descriptor follows the count on the same line. In the short file B0
  // has no command lines but still gets an entry, while the third announced protocol gets none.
  // Without a leading number nothing is read and only entry 0 remains.
  const Case cases[] = {
      {"two, LF only", "2\nA0 One\nsa\nra\nB1 Two\nsb\nrb\n", 3},
      {"count ends at a comma", " 1,Z0 Zmodem\r\nsz\r\nrz\r\n", 2},
      {"more than 26", many, 27},
      {"file shorter than its count", "3\r\nA0 One\r\nsa\r\nra\r\nB0 Two\r\n", 3},
      {"no count", "Z0 Zmodem\r\nsz\r\nrz\r\n", 1},
      {"empty file", "", 1},
  };
  for (const Case& c : cases) {
    ParseProtocolList(s, c.text);
    EXPECT_EQ(s.packet.ProtocolList.size(), c.entries) << c.label;
    EXPECT_TRUE(s.packet.ProtocolList[0].letter.empty()) << c.label;
  }
  // The sizes above do not show where the fields begin, so two of the texts are parsed again to
  // look at their contents.
  ParseProtocolList(s, " 1,Z0 Zmodem\r\nsz\r\nrz\r\n");
  EXPECT_EQ(s.packet.ProtocolList[1].name, "Zmodem");
  ParseProtocolList(s, "3\r\nA0 One\r\nsa\r\nra\r\nB0 Two\r\n");
  EXPECT_EQ(s.packet.ProtocolList[2].name, "Two");
  EXPECT_EQ(s.packet.ProtocolList[2].send, "");
}

TEST_F(ProtocolListTest, ReadsTheConfiguredFile) {
  const auto path = root / "PROTOCOL.DAT";
  hostsim::WriteBytes(path, "1\r\nZ0 Zmodem\r\nsz -q\r\nrz -q -y\r\n");
  s.config.ProtocolListPath = path.string();
  ASSERT_TRUE(ReadProtocolList(s));
  EXPECT_EQ(s.packet.ProtocolList.size(), 2u);
  s.config.ProtocolListPath = (root / "MISSING").string();
  EXPECT_FALSE(ReadProtocolList(s));
  // A failed read also discards the list loaded before: only the blank entry 0 is left.
  EXPECT_EQ(s.packet.ProtocolList.size(), 1u);
}

TEST_F(ProtocolListTest, MatchByAnswerOrStoredLetter) {
  ParseProtocolList(s, "3\r\nX0 Xmodem\r\nsx\r\nrx\r\nZ1 Zmodem\r\nsz\r\nrz\r\nZ2 Second Z\r\nsz2\r\nrz2\r\n");
  struct Case {
    const char* answer;
    const char* stored;
    int choice;
    const char* letter;
    int kind;
  };
  const Case cases[] = {
      {"", "Z", 2, "Z", 1},   // start-up: the stored letter, first match wins
      {"X", "Z", 1, "X", 0},  // the caller's answer
      {"Q", "Z", 0, "", 0},   // no match: none chosen
      {"", "", 0, "", 0},     // nothing stored
  };
  for (const Case& c : cases) {
    s.input.InputText = c.answer;
    s.caller.ProtocolLetter = c.stored;
    // Rows share one session; without this the kind 1 set by the first row would still be there in
    // the next.
    s.packet.ProtocolKind = 0;
    MatchProtocol(s);
    EXPECT_EQ(s.packet.ProtocolChoice, c.choice) << c.answer << c.stored;
    // The match writes the chosen letter back to the caller, and an answer that matches nothing
    // clears the stored one: Q with Z stored leaves it empty.
    EXPECT_EQ(s.caller.ProtocolLetter, c.letter) << c.answer << c.stored;
    EXPECT_EQ(s.packet.ProtocolKind, c.kind) << c.answer << c.stored;
  }
  // A descriptor line left empty never matches an empty answer.
  ParseProtocolList(s, "1\r\n\r\nsz\r\nrz\r\n");
  s.input.InputText = "";
  s.caller.ProtocolLetter = "";
  MatchProtocol(s);
  EXPECT_EQ(s.packet.ProtocolChoice, 0);
}

}  // namespace
}  // namespace satchel
