// End-to-end helpers for the U command: reply packets zipped as an offline
// reader makes them, the caller who sends one with sz, and the import
// table's rows as the caller reads them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"
#include "support/reply_packet.h"
#include "support/stored_replies.h"

namespace satchel::e2e {

inline constexpr char kEnterPrompt[] = "Press (Enter) ";
inline constexpr auto kImportDone = std::chrono::seconds(60);

// What the caller read, colours removed.
inline std::string Plain(const std::string& text) {
  static const std::regex ansi("\x1B\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(text, ansi, "");
}

inline testing::Reply ReplyTo(int conference, const std::string& to, const std::string& subject,
                              std::vector<std::string> lines) {
  return testing::ReplyTo(std::to_string(conference), to, subject, std::move(lines));
}

// dir/SATDEMO.REP holding SATDEMO.MSG with the replies; empty when zip failed.
inline std::string ReplyPacket(const std::string& dir, const std::vector<testing::Reply>& replies) {
  const std::string rep = dir + "/SATDEMO.REP";
  return testing::ZipPacket(rep, {{"SATDEMO.MSG", testing::ReplyFileBytes(replies)}}, dir + "/build") ? rep : "";
}

// The caller's page length in USERS.SYS (0: no pauses).
inline void SetPageLength(const SampleNode& node, int lines) {
  constexpr std::size_t kPageLengthAt = 149;
  std::string image = ReadFile(node.DoorUser());
  ASSERT_GT(image.size(), kPageLengthAt);
  image[kPageLengthAt] = static_cast<char>(lines);
  std::ofstream(node.DoorUser(), std::ios::binary | std::ios::trunc) << image;
}

inline testing::BaseFiles Snapshot(const SampleNode& node, int conference) {
  return testing::ReadBaseFiles(BasePath(node, conference));
}

// The caller at the command prompt, then U and the packet sent with sz.
struct UploadCall {
  explicit UploadCall(const SampleNode& node) {
    started = node.StartDoor(caller) && caller.Expect(kPromptText);
  }
  // U, and the packet sent once the door waits for it; false when the
  // door did not ask for it or sz failed.
  bool Send(const std::string& packet) {
    caller.TakeOutput();
    if (!caller.Send("U\r") || !caller.Expect(kStartSending)) return false;
    return caller.RunOnCallerSide({"sz", "-q", packet}, "") == 0;
  }
  // Sends the packet; the door's answer up to the Enter prompt, colours
  // removed.
  std::string Upload(const std::string& packet) {
    if (!Send(packet)) return "no upload: " + caller.output();
    EXPECT_TRUE(caller.Expect(kEnterPrompt, kImportDone));
    return Plain(caller.output());
  }
  int Goodbye() {
    if (!caller.AnswerEnter(kPromptText) || !caller.Send("G\r")) return -1;
    return caller.WaitExit();
  }
  PtyCaller caller;
  bool started = false;
};

// A stored reply's row of the import table.
inline std::string Row(const std::string& conference_name, const testing::Reply& r) {
  return testing::Padded(conference_name, 25) + "  " + testing::Padded(r.to, 25) + "  " +
         testing::Padded(r.subject, 25) + "\r\n";
}

// The row of a reply that was not stored.
inline std::string NotStoredRow(const std::string& conference_column, const testing::Reply& r,
                                const std::string& reason) {
  return testing::ResultLineText(conference_column, r.to, "not stored: " + reason);
}

}  // namespace satchel::e2e
