// ROZAVAD.BAT and the run of a transfer.
#include "session/transfer.h"

#include "formats/protocol_list.h"
#include "packet/packet_fixture.h"
#include "session/protocol_choice.h"

namespace satchel {
namespace {

class TransferTest : public testing::PacketTest {
 protected:
  void Choose(const std::string& list, const std::string& letter) {
    s.packet.ProtocolList = ParseProtocolList(list);
    MatchProtocol(s, letter);
  }
};

TEST_F(TransferTest, BatchLinesByKindAndDirection) {
  s.run.PacketPath = "C:\\WORK\\MYBBS.QWK";
  s.run.ReplyPath = "C:\\WORK\\MYBBS.REP";
  s.run.PacketName = "MYBBS.QWK";
  s.run.ReplyName = "MYBBS.REP";
  const std::string list =
      "4\r\nZ0 Zmodem\r\nsz -q\r\nrz -q -y\r\nB1 Both ways\r\nbi -s\r\nbi -r\r\n"
      "X0 Xmodem\r\nsx -q @FILE@\r\nrx -q @file@\r\nT3 Twice\r\nt -s @FILE@ -l @FILE@.LOG\r\nt -r\r\n";
  struct Case {
    const char* letter;
    TransferDirection direction;
    const char* line2;
  };
  const Case cases[] = {
      {"Z", TransferDirection::Send, "sz -q C:\\WORK\\MYBBS.QWK"},
      {"Z", TransferDirection::Receive, "rz -q -y"},
      {"B", TransferDirection::Send, "bi -s"},
      {"B", TransferDirection::Receive, "bi -r"},
      // The name alone, in place of the macro, and no path appended.
      {"X", TransferDirection::Send, "sx -q MYBBS.QWK"},
      {"X", TransferDirection::Receive, "rx -q MYBBS.REP"},
      {"T", TransferDirection::Send, "t -s MYBBS.QWK -l MYBBS.QWK.LOG"},
      {"T", TransferDirection::Receive, "t -r"},
  };
  for (const Case& c : cases) {
    Choose(list, c.letter);
    EXPECT_EQ(TransferBatchText(s, c.direction), std::string("Scroll\r\n") + c.line2 + "\r\nSCROLL\r\n")
        << c.line2;
  }
  s.config.NodeDirectory = "C:\\PCB\\NODE1";
  EXPECT_EQ(TransferBatchPath(s), "C:\\PCB\\NODE1\\ROZAVAD.BAT");
}

TEST_F(TransferTest, RunsInTheWorkDirectoryAndReturnsTheDriversStatus) {
  const auto before = testing::fs::current_path();
  s.config.PostTransferCommand = "touch " + (root / "post-ran").string();
  struct Case {
    const char* driver;
    bool failed;
  };
  const Case cases[] = {{"touch received", false}, {"false", true}};
  for (const Case& c : cases) {
    testing::fs::remove(root / "post-ran");
    Choose(std::string("1\r\nZ1 Test\r\n") + c.driver + "\r\nrz\r\n", "Z");
    const int status = RunTransfer(s, TransferDirection::Send);
    EXPECT_EQ(status != 0, c.failed) << c.driver << " gave " << status;
    EXPECT_EQ(s.packet.LastTransferStatus, status);
    EXPECT_EQ(testing::ReadFile(root / "ROZAVAD.BAT"),
              std::string("Scroll\r\n") + c.driver + "\r\nSCROLL\r\n");
    EXPECT_TRUE(testing::fs::exists(root / "post-ran")) << c.driver;
    EXPECT_EQ(testing::fs::current_path(), before);
  }
  EXPECT_TRUE(testing::fs::exists(work / "received"));
}

TEST_F(TransferTest, NoProtocolChosenFailsWithoutRunningAnything) {
  s.config.PostTransferCommand = "touch " + (root / "post-ran").string();
  s.packet.ProtocolChoice = 0;
  EXPECT_NE(RunTransfer(s, TransferDirection::Send), 0);
  EXPECT_FALSE(testing::fs::exists(root / "ROZAVAD.BAT"));
  EXPECT_FALSE(testing::fs::exists(root / "post-ran"));
}

}  // namespace
}  // namespace satchel
