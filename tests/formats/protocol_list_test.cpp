// The protocol list file and the lookup by letter.
#include "formats/protocol_list.h"

#include <gtest/gtest.h>

#include <string>

namespace satchel {
namespace {

TEST(ProtocolList, DescriptorLetterKindAndName) {
  std::vector<Protocol> list;
  struct Case {
    const char* descriptor;
    const char* letter;
    int kind;
    const char* name;
  };
  // The first character is the letter, upper-cased, so z gives Z. The second is the kind, and the
  // name starts at the fourth. A descriptor of one character leaves the kind 0 and the name empty.
  const Case cases[] = {
      {"Z0 Zmodem", "Z", 0, "Zmodem"},
      {"z1 Zmodem both ways", "Z", 1, "Zmodem both ways"},
      {"YX Ymodem", "Y", 0, "Ymodem"},   // a letter as kind counts as 0
      {"X9-Xmodem", "X", 9, "Xmodem"},  // character 3 is not used
      {"K", "K", 0, ""},
  };
  for (const Case& c : cases) {
    list = ParseProtocolList(std::string("1\r\n") + c.descriptor + "\r\nsz -q\r\nrz -q -y\r\n");
    // Entry 0 stands for no protocol and is there in every list, so a file with one protocol gives
    // two entries and the first lies at index 1.
    ASSERT_EQ(list.size(), 2u) << c.descriptor;
    const Protocol& p = list[1];
    EXPECT_EQ(p.letter, c.letter) << c.descriptor;
    EXPECT_EQ(p.kind, c.kind) << c.descriptor;
    EXPECT_EQ(p.name, c.name) << c.descriptor;
    EXPECT_EQ(p.send, "sz -q");
    EXPECT_EQ(p.receive, "rz -q -y");
  }
}

TEST(ProtocolList, LongTextsAreCut) {
  std::vector<Protocol> list;
  const std::string name(70, 'n');
  // 83 characters, cut to 63 for both commands, while the name of 70 keeps 55.
  const std::string command = "sz " + std::string(80, 'a');
  list = ParseProtocolList("1\r\nZ0 " + name + "\r\n" + command + "\r\n" + command + "\r\n");
  const Protocol& p = list[1];
  EXPECT_EQ(p.name, name.substr(0, 55));
  EXPECT_EQ(p.send, command.substr(0, 63));
  EXPECT_EQ(p.receive, command.substr(0, 63));
}

TEST(ProtocolList, CountAsAnItemAndItsLimits) {
  std::vector<Protocol> list;
  std::string many = "30\r\n";
  // The letters start again at A after Z, so all 30 descriptors are well formed and it is the
  // limit that shortens the list: 26 protocols and entry 0 make 27.
  for (int i = 0; i < 30; ++i) many += std::string(1, static_cast<char>('A' + i % 26)) + "0 P\r\ns\r\nr\r\n";
  struct Case {
    const char* label;
    std::string text;
    std::size_t entries;  // entry 0 included
  };
  // The count decides how many entries are tried and the text how many there are: a count of 3
  // with one full protocol and one lone descriptor gives 2 and entry 0. A first item that is no
  // number counts as none.
  const Case cases[] = {
      {"two, LF only", "2\nA0 One\nsa\nra\nB1 Two\nsb\nrb\n", 3},
      {"count ends at a comma", " 1,Z0 Zmodem\r\nsz\r\nrz\r\n", 2},
      {"more than 26", many, 27},
      {"file shorter than its count", "3\r\nA0 One\r\nsa\r\nra\r\nB0 Two\r\n", 3},
      {"no count", "Z0 Zmodem\r\nsz\r\nrz\r\n", 1},
      {"empty file", "", 1},
  };
  for (const Case& c : cases) {
    list = ParseProtocolList(c.text);
    EXPECT_EQ(list.size(), c.entries) << c.label;
    EXPECT_TRUE(list[0].letter.empty()) << c.label;
  }
  // A comma ends an item just as a line end does, so the descriptor may follow the count on the
  // same line.
  list = ParseProtocolList(" 1,Z0 Zmodem\r\nsz\r\nrz\r\n");
  EXPECT_EQ(list[1].name, "Zmodem");
  list = ParseProtocolList("3\r\nA0 One\r\nsa\r\nra\r\nB0 Two\r\n");
  EXPECT_EQ(list[2].name, "Two");
  // An entry cut off after its descriptor is kept, with empty commands.
  EXPECT_EQ(list[2].send, "");
}

TEST(ProtocolList, FindByLetter) {
  // The third descriptor is an empty line, which still takes up an entry but has no letter.
  const auto list = ParseProtocolList("3\r\nX0 Xmodem\r\nsx\r\nrx\r\nZ1 Zmodem\r\nsz\r\nrz\r\n\r\nsq\r\nrq\r\n");
  struct Case {
    const char* letter;
    int entry;
  };
  const Case cases[] = {{"X", 1}, {"Z", 2}, {"Q", 0}, {"", 0}};  // an empty letter never matches entry 3
  for (const Case& c : cases) EXPECT_EQ(FindProtocol(list, c.letter), c.entry) << c.letter;
  // Entry 0 is also the answer for a list with nothing in it, so the result is no proof that the
  // list has an entry 0.
  EXPECT_EQ(FindProtocol({}, "X"), 0);
}

TEST(ProtocolList, ProtocolAtAnEntryAfterNone) {
  const auto list = ParseProtocolList("2\r\nX0 Xmodem\r\nsx\r\nrx\r\nZ0 Zmodem\r\nsz\r\nrz\r\n");
  struct Case {
    int choice;
    const char* name;  // nullptr: none
  };
  // 0 is the "none" entry, and 3 is one past the end of a list of two protocols. Both give a null
  // pointer, as a negative choice does.
  const Case cases[] = {{1, "Xmodem"}, {2, "Zmodem"}, {0, nullptr}, {3, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    const Protocol* p = ProtocolAt(list, c.choice);
    ASSERT_EQ(p != nullptr, c.name != nullptr) << c.choice;
    if (p != nullptr) {
      EXPECT_EQ(p->name, c.name);
    }
  }
  EXPECT_EQ(ProtocolAt({}, 1), nullptr);
}

}  // namespace
}  // namespace satchel
