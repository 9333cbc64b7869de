// End-to-end helpers for offline configuration: a conference left out of
// the caller's packets before a call, what USERS.SYS holds of the caller's
// conferences after it, and a whole download in a later call.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e/download_session.h"
#include "e2e/qwk_packet.h"
#include "e2e/upload_session.h"
#include "mkbbs/sim_door_files.h"

namespace satchel::e2e {

// The caller leaves conference c out of the packets (the third bit map).
inline void StoreDeselected(const SampleNode& node, int conference) {
  std::string image = ReadFile(node.DoorUser());
  const long bit = 2L * 8 * GetU16(image, 12) + conference;
  const std::size_t at = hostsim::DoorUserLayoutOf(image).bitmaps + static_cast<std::size_t>(bit / 8);
  image[at] = static_cast<char>(static_cast<unsigned char>(image[at]) & ~(1u << (bit % 8)));
  std::ofstream(node.DoorUser(), std::ios::binary | std::ios::trunc) << image;
}

inline hostsim::DoorUserConferences StoredConferences(const SampleNode& node) {
  return hostsim::ReadDoorUserConferences(ReadFile(node.DoorUser()));
}

struct ReceivedPacket {
  std::string path;  // as it came, in dir
  std::string to_reader, door_id, control;
  std::vector<PacketMessage> messages;
  std::set<int> Conferences() const {
    std::set<int> found;
    for (const PacketMessage& m : messages) found.insert(m.conference);
    return found;
  }
};

// D, the packet received into dir by rz, G; door_info is the door
// information file the host writes afresh for every call.
inline ReceivedPacket DownloadInACall(const SampleNode& node, const std::string& door_info, const std::string& dir) {
  ReceivedPacket p;
  std::ofstream(node.DoorInfo(), std::ios::binary | std::ios::trunc) << door_info;
  PtyCaller caller;
  const bool got = node.StartDoor(caller) && caller.Expect(kCommandPrompt) && caller.Send("D\r") &&
                   caller.Expect(kConfirmPrompt) && caller.Send("Y\r") && caller.Expect(kTransferPrompt) &&
                   caller.Send("\r") && ReceiveByZmodem(caller, dir) == 0 && caller.Expect(kResendPrompt) &&
                   caller.Send("N\r") && caller.Expect(kCommandPrompt) && caller.Send("G\r");
  EXPECT_TRUE(got) << Plain(caller.output());
  EXPECT_EQ(caller.WaitExit(), 0);
  p.path = FindInDir(dir, "SATDEMO.QWK");
  if (p.path.empty()) return p;
  UnpackPacket(p.path, dir);
  const std::string in = dir + "/packet/";
  p.to_reader = ReadFile(FindInDir(in, "TOREADER.EXT"));
  p.door_id = ReadFile(FindInDir(in, "DOOR.ID"));
  p.control = ReadFile(FindInDir(in, "CONTROL.DAT"));
  p.messages = ReadMessagesDat(ReadFile(FindInDir(in, "MESSAGES.DAT")));
  return p;
}

// A line of the import's table with a result where the Subject goes.
inline std::string ResultRow(const std::string& column, const std::string& to, const std::string& result) {
  return testing::ResultLineText(column, to, result);
}

}  // namespace satchel::e2e
