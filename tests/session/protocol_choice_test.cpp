// The session's protocol table and the choice of protocol by letter.
#include "session/protocol_choice.h"

#include "formats/protocol_list.h"
#include "mkbbs/sim_files.h"
#include "packet/packet_fixture.h"

namespace satchel {
namespace {

class ProtocolChoiceTest : public testing::PacketTest {};

TEST_F(ProtocolChoiceTest, ReadsTheConfiguredFile) {
  const auto path = root / "PROTOCOL.DAT";
  hostsim::WriteBytes(path, "1\r\nZ0 Zmodem\r\nsz -q\r\nrz -q -y\r\n");
  s.config.ProtocolListPath = path.string();
  ASSERT_TRUE(LoadProtocolList(s));
  EXPECT_EQ(s.packet.ProtocolList.size(), 2u);
  s.config.ProtocolListPath = (root / "MISSING").string();
  EXPECT_FALSE(LoadProtocolList(s));
  EXPECT_EQ(s.packet.ProtocolList.size(), 1u);
}

TEST_F(ProtocolChoiceTest, MatchByAnswerOrStoredLetter) {
  s.packet.ProtocolList = ParseProtocolList("3\r\nX0 Xmodem\r\nsx\r\nrx\r\nZ1 Zmodem\r\nsz\r\nrz\r\nZ2 Second Z\r\nsz2\r\nrz2\r\n");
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
    s.caller.ProtocolLetter = c.stored;
    s.packet.ProtocolKind = 0;
    MatchProtocol(s, c.answer);
    EXPECT_EQ(s.packet.ProtocolChoice, c.choice) << c.answer << c.stored;
    EXPECT_EQ(s.caller.ProtocolLetter, c.letter) << c.answer << c.stored;
    EXPECT_EQ(s.packet.ProtocolKind, c.kind) << c.answer << c.stored;
  }
  // A descriptor line left empty never matches an empty answer.
  s.packet.ProtocolList = ParseProtocolList("1\r\n\r\nsz\r\nrz\r\n");
  s.caller.ProtocolLetter = "";
  MatchProtocol(s, "");
  EXPECT_EQ(s.packet.ProtocolChoice, 0);
}

}  // namespace
}  // namespace satchel
