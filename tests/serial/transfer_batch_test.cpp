// The transfer batch on the caller's line: the door's own interpreter runs
// sz with the line as stdin and stdout, and a real ZMODEM receiver on the
// caller's side gets the file; unknown words are reported, not fatal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "support/file_bytes.h"
#include "support/pty_caller.h"
#include "support/scratch_dir.h"

namespace satchel::serial {
namespace {

namespace fs = std::filesystem;

using satchel::testing::ReadFile;
using satchel::testing::ScratchDir;

TEST(TransferBatch, SzRunsOnTheLineAndTheBatchGoesOnPastUnknownWords) {
  const ScratchDir door_scratch("satchel-door"), caller_scratch("satchel-caller");
  const fs::path door_dir = door_scratch.path(), caller_dir = caller_scratch.path();
  std::string packet;
  for (int i = 0; i < 100000; ++i) packet.push_back(static_cast<char>((i * 131 + i / 7) & 0xFF));
  const fs::path packet_path = door_dir / "SATCHEL.QWK";
  std::ofstream(packet_path, std::ios::binary) << packet;
  const fs::path batch = door_dir / "ROZAVAD.BAT";
  std::ofstream(batch, std::ios::binary) << "Scroll\r\nsz -q " << packet_path.string() << "\r\nSCROLL\r\n";

  test::PtyCaller caller;
  ASSERT_TRUE(caller.ok());
  std::vector<std::string> reports;
  platform::CommandContext ctx;
  ctx.stdio.in = caller.slave_fd();
  ctx.stdio.out = caller.slave_fd();
  // As the door runs a transfer: without the relay, sz's closing flush can
  // lose its "OO", and rz waits ten seconds for it three times over.
  ctx.stdio.relay_pty_input = true;
  ctx.report = [&reports](std::string_view text) { reports.emplace_back(text); };

  auto door = std::async(std::launch::async, [&] { return platform::RunBatchFile(batch.string(), ctx); });
  int received = caller.RunOnCallerSide({"rz", "-q", "-y"}, caller_dir.string());
  // Should the transfer fail, the hang-up ends sz instead of the test hanging.
  if (door.wait_for(std::chrono::seconds(60)) != std::future_status::ready) caller.HangUp();
  door.get();

  EXPECT_EQ(received, 0);
  EXPECT_TRUE(ReadFile(caller_dir / "SATCHEL.QWK") == packet) << "the received file differs";
  EXPECT_EQ(reports, (std::vector<std::string>{"Bad command or file name", "Bad command or file name"}));
}

}  // namespace
}  // namespace satchel::serial
