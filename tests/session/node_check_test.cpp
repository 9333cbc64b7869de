// The check's reading of a message base: the header against its index (the
// import's own rule), and every index entry against the message file.
#include "session/node_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "mkbbs/sim_files.h"
#include "mkbbs/sim_message_base.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ScratchDir;

// Builds messages 11, 12 and 13, so a sound base has Low 11, High 13 and three index records. The
// 150-character second line makes each message longer than one block, which keeps block numbers
// and message numbers from running in step.
hostsim::SimBase ThreeMessages() {
  hostsim::SimBase base;
  for (int n = 11; n <= 13; ++n) {
    hostsim::SimMessage m;
    m.Number = n;
    m.To = "ALL";
    m.From = "ANNE OTHER";
    m.Subject = "Message " + std::to_string(n);
    m.Text = hostsim::QwkText({"Line one of " + std::to_string(n) + ".", std::string(150, 'x')});
    base.Messages.push_back(m);
  }
  return base;
}

// A counter of block 1 (High at 0, Low at 4) set behind the index's back.
void SetCounter(const std::string& path, std::size_t at, std::int32_t value) {
  Bytes file = hostsim::ReadBytes(path).value_or("");
  file.replace(at, 4, hostsim::SimMbf(value));
  hostsim::WriteBytes(path, file);
}

// Index record r (from 1) set to point at block.
void PointIndex(const std::string& path, int record, std::int32_t block) {
  Bytes index = hostsim::ReadBytes(path + ".NDX").value_or("");
  // Each index record is four bytes and records count from 1, so record 2 covers bytes 4 to 7.
  // Only that record changes; the message file is left alone.
  index.replace(static_cast<std::size_t>(record - 1) * 4, 4, hostsim::SimMbf(block));
  hostsim::WriteBytes(path + ".NDX", index);
}

TEST(MessageBaseProblems, FindsAHeaderOrIndexThatDisagreesWithTheBase) {
  struct Case {
    const char* name;
    std::function<void(hostsim::SimBase&)> change_base;
    std::function<void(const std::string&)> change_files;
    std::vector<std::string> problems;
  } cases[] = {
      {"sound", nullptr, nullptr, {}},
      {"a removed message is sound", [](hostsim::SimBase& b) { b.Messages[1].Removed = true; }, nullptr, {}},
      {"header above its index", nullptr, [](const std::string& p) { SetCounter(p, 0, 15); },
       {"the header disagrees with its index: High past the end of the index (High 15, Low 11, 3 index "
        "records); the base is damaged and replies to it are refused"}},
      // An append that stopped before its header: the next one writes over it.
      {"a message in the index above High is sound", nullptr, [](const std::string& p) { SetCounter(p, 0, 12); },
       {}},
      {"a removed record above High is sound",
       nullptr,
       [](const std::string& p) {
         SetCounter(p, 0, 12);
         PointIndex(p, 3, 0);
       },
       {}},
      {"negative counter", nullptr, [](const std::string& p) { SetCounter(p, 4, -4); },
       {"the header disagrees with its index: Low below 0 (High 13, Low -4, 3 index records); the base is "
        "damaged and replies to it are refused"}},
      {"index past the end", nullptr, [](const std::string& p) { PointIndex(p, 2, 400); },
       {"index record 2 points at block 400, outside the message file"}},
      {"misnumbered entries",
       nullptr,
       [](const std::string& p) {
         const Bytes index = hostsim::ReadBytes(p + ".NDX").value_or("");
         hostsim::WriteBytes(p + ".NDX", index.substr(4, 4) + index.substr(0, 4) + index.substr(8));
       },
       {"index record 1 should hold message 11 but points at message 12 (and 1 more)"}},
      {"last message cut short",
       nullptr,
       [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 100); },
       {"index record 3 points at block 8, outside the message file"}},
      {"message file missing", nullptr, [](const std::string& p) { std::filesystem::remove(p); },
       {"the message base cannot be opened (No such file or directory)"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = dir / "MSGS";
    hostsim::SimBase base = ThreeMessages();
    if (c.change_base) c.change_base(base);
    hostsim::WriteMessageBase(path, base);
    if (c.change_files) c.change_files(path);
    EXPECT_EQ(MessageBaseProblems(path), c.problems) << c.name;
  }
}

// What --check prints comes from files a sysop or a caller wrote: nothing
// in it may act on the sysop's terminal, while DOS and UTF-8 names stay.
TEST(VisibleControls, ShowsControlCharactersAsTextAndKeepsTheRest) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:\\BBS\\NEWS", "C:\\BBS\\NEWS"},
      {"\x1B[2J\x1B]0;t\x07", "^[[2J^[]0;t^G"},
      {std::string("a\0b\r\n\x7F", 6), "a^@b^M^J^?"},
      {"\xC2\x9B" "2J", "<9B>2J"},        // CSI in UTF-8
      {"\x9B" "2J \x85", "<9B>2J <85>"},  // and as bytes of their own
      {"J\xC3\xBCrgen \xC4\x80", "J\xC3\xBCrgen \xC4\x80"},
      {"caf\x82", "caf<82>"},  // a CP437 byte in the C1 range
      {"\xE1\x81", "\xE1<81>"},  // not UTF-8: the lone byte is C1 on an 8-bit terminal
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleControls(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace satchel
