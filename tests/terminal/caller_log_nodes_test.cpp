// The caller log shared by the nodes of a host: each door's line reaches it
// whole, whatever another node appends while the line is being made.
#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

TEST(CallerLogNodes, ALineBegunOnOneNodeStaysWholeWhileAnotherNodeWrites) {
  ScratchDir dir;
  const std::string path = dir.Write("CALLER", "");
  DoorFixture node1, node2;
  for (DoorFixture* f : {&node1, &node2}) {
    f->s.host.Config.CallerLogPath = path;
    OpenConsoleAndLog(f->s, f->s.host.Config.CallerLogPath);
  }
  WriteCallerLog(node1.s, "      Minutes Used:");
  WriteCallerLog(node1.s, " 12");
  WriteCallerLog(node2.s, "      Messages Uploaded to Satchel: 3 ");
  EndLogLine(node2.s);
  WriteCallerLog(node2.s, std::string(62, '*') + "\r\n");  // a whole line goes out at once
  EndLogLine(node1.s);

  const std::string log = dir.Read("CALLER");
  ASSERT_EQ(log.size(), 3u * 64) << log;
  EXPECT_EQ(log.substr(0, 64), "      Messages Uploaded to Satchel: 3 " + std::string(24, ' ') + "\r\n");
  EXPECT_EQ(log.substr(64, 64), std::string(62, '*') + "\r\n");
  EXPECT_EQ(log.substr(128, 64), "      Minutes Used: 12" + std::string(40, ' ') + "\r\n");
}

}  // namespace
}  // namespace satchel
