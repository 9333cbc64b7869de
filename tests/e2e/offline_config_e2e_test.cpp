// Offline configuration for real: a REP with control messages, and one
// with a TODOOR.EXT, sent with sz; the caller's selection and pointer in
// USERS.SYS after logoff, read with the host's own offsets; and the next
// packet, which carries the conferences the caller now takes.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/node_fixture.h"
#include "e2e/offline_config_session.h"

namespace satchel::e2e {
namespace {

using OfflineConfigE2e = NodeTest;

using testing::Reply;

constexpr int kMain = 0, kSysopTalk = 2;

// A command is a message to SATCHEL with the verb in its subject; an argument, such as the 180 of
// RESET, travels in the text, and the other commands carry one empty line.
Reply Command(int conference, const std::string& subject, std::vector<std::string> lines = {""}) {
  return ReplyTo(conference, "SATCHEL", subject, std::move(lines));
}

TEST_F(OfflineConfigE2e, ControlMessagesChangeTheSelectionAndThePointerAndReachNoBase) {
  // Conference 3 starts out deselected, or its ADD would have nothing to change and the selection
  // checked below would prove nothing.
  StoreDeselected(node, kProgrammingConf);
  CallerDir dir;
  const Reply reply = ReplyTo(kRegisteredConf, "ALL", "An ordinary reply", {"Stored as ever."});
  // Kept from before the first call: the host writes this file afresh for every call, so
  // DownloadInACall puts these bytes back before it starts the door again.
  const std::string door_info = ReadFile(node.DoorInfo());
  // The ordinary reply comes ahead of the DROP for the same conference and must still be stored.
  // SUBSCRIBE is no known command and conference 2 is closed to the caller, which covers two ways
  // a command can fail.
  const std::string packet =
      ReplyPacket(dir.path(), {Command(kProgrammingConf, "ADD"), reply, Command(kRegisteredConf, "DROP"),
                               Command(kMain, "RESET", {"180"}), Command(kMain, "SUBSCRIBE"),
                               Command(kSysopTalk, "ADD")});
  ASSERT_FALSE(packet.empty());
  const testing::BaseFiles b0 = Snapshot(node, 0), b1 = Snapshot(node, 1), b2 = Snapshot(node, 2),
                           b3 = Snapshot(node, 3);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  // The rows are joined into one search text, so they must appear in packet order with nothing
  // between them.
  EXPECT_NE(screen.find(ResultRow("Programming", "SATCHEL", "ADD: added to your packets") +
                        Row("Registered", reply) +
                        ResultRow("Registered", "SATCHEL", "DROP: dropped from your packets") +
                        ResultRow("Main Board", "SATCHEL", "RESET: last read set to 180") +
                        ResultRow("Main Board", "SATCHEL", "unknown command") +
                        ResultRow("Sysop Talk", "SATCHEL", "ADD: refused: you may not use this conference")),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\r\nA total of 1 messages have been imported.\r\n"), std::string::npos) << screen;

  const hostsim::DoorUserConferences stored = StoredConferences(node);
  // Indexed by conference: 1 is false through DROP, 3 true through ADD. Entry 2 is true although
  // its ADD was refused, so the registered flag checked next is what shows that the caller gained
  // no access.
  EXPECT_EQ(stored.selected, (std::vector<bool>{true, false, true, true}));
  EXPECT_FALSE(stored.registered[kSysopTalk]);
  EXPECT_EQ(stored.pointers, (std::vector<std::int32_t>{180, 30, 0, 140}));
  // Only the ordinary reply was stored.
  EXPECT_TRUE(Snapshot(node, 0).message == b0.message);
  EXPECT_TRUE(Snapshot(node, 2).message == b2.message);
  EXPECT_TRUE(Snapshot(node, 3).message == b3.message);
  const testing::ExpectedBase want1 = testing::Appended(b1.message, b1.index, {reply});
  EXPECT_TRUE(Snapshot(node, 1).message == want1.message);

  CallerDir next;
  const ReceivedPacket p = DownloadInACall(node, door_info, next.path());
  // The trailing a marks the selected conferences; 1 is named without it, and 2, which the caller
  // may not use, is left out.
  EXPECT_EQ(p.to_reader, "AREA 0 a\r\nAREA 1\r\nAREA 3 a\r\n");
  // CONTROL.DAT gives the number of conferences less one, so 2 stands for three, the dropped one
  // included.
  EXPECT_NE(p.control.find("\r\n2\r\n0\r\nMain Board"), std::string::npos) << "the conference list is all of them";
  EXPECT_EQ(p.door_id.rfind("DOOR = Satchel\r\nVERSION = 1.0\r\nSYSTEM = PCBoard-compatible\r\n", 0), 0u)
      << p.door_id;
  EXPECT_EQ(p.Conferences(), (std::set<int>{kMain, kProgrammingConf}));
  for (const PacketMessage& m : p.messages) {
    if (m.conference == kMain) {
      EXPECT_GT(m.number, 180);
    }
  }
  // One message would satisfy the set above; the exact count shows that the added conference came
  // with its full share.
  EXPECT_EQ(std::count_if(p.messages.begin(), p.messages.end(),
                          [](const PacketMessage& m) { return m.conference == kProgrammingConf; }),
            20);
  for (const PacketMessage& m : p.messages) EXPECT_NE(m.to, "SATCHEL");
}

TEST_F(OfflineConfigE2e, AToDoorExtChangesTheSelectionAndTheNextPacketSaysSo) {
  StoreDeselected(node, kProgrammingConf);
  CallerDir dir;
  // As an extended reader sends it: a reply file of one block, the
  // conference changes beside it (here in lower case).
  const std::string door_info = ReadFile(node.DoorInfo());
  const std::string packet = dir.path() + "/SATDEMO.REP";
  ASSERT_TRUE(testing::ZipPacket(packet,
                                 {{"SATDEMO.MSG", testing::ReplyFileBytes({})},
                                  {"todoor.ext", "AREA 1 D\r\nAREA 3 a\r\nAREA 2 a\r\nAREA 1 a\r\n"}},
                                 dir.path() + "/build"));
  const testing::BaseFiles b1 = Snapshot(node, 1), b3 = Snapshot(node, 3);

  UploadCall call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(packet);
  EXPECT_EQ(call.Goodbye(), 0);

  // The fourth line of the file, AREA 1 a, gets no row: the first line for a conference counts,
  // here the D, and selected[1] stays false below. The import total closes the search text, so an
  // extra row before it would break the match.
  EXPECT_NE(screen.find(ResultRow("Registered", "TODOOR.EXT", "D: dropped from your packets") +
                        ResultRow("Programming", "TODOOR.EXT", "a: added to your packets") +
                        ResultRow("Sysop Talk", "TODOOR.EXT", "a: refused: you may not use this conference") +
                        "\r\nA total of 0 messages have been imported.\r\n"),
            std::string::npos)
      << screen;
  const hostsim::DoorUserConferences stored = StoredConferences(node);
  EXPECT_EQ(stored.selected, (std::vector<bool>{true, false, true, true}));
  EXPECT_FALSE(stored.registered[kSysopTalk]);
  EXPECT_TRUE(Snapshot(node, 1).message == b1.message);
  EXPECT_TRUE(Snapshot(node, 3).message == b3.message);

  CallerDir next;
  const ReceivedPacket p = DownloadInACall(node, door_info, next.path());
  EXPECT_EQ(p.to_reader, "AREA 0 a\r\nAREA 1\r\nAREA 3 a\r\n");
  EXPECT_EQ(p.Conferences(), (std::set<int>{kMain, kProgrammingConf}));
}

}  // namespace
}  // namespace satchel::e2e
