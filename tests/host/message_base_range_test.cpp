// The export's reader of a base: a range of index positions in order, the
// entries that name no message passed over, texts as stored.
#include "host/message_base_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mkbbs/sim_files.h"
#include "mkbbs/sim_message_base.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using hostsim::SimBase;
using hostsim::SimMessage;
using testing::ScratchDir;

SimMessage Message(std::int32_t number, int text_blocks) {
  SimMessage m;
  m.Number = number;
  m.Status = number % 3 == 0 ? '*' : ' ';
  m.Reference = number - 1;
  m.To = "TO " + std::to_string(number);
  m.From = "FROM " + std::to_string(number);
  m.Subject = "SUBJECT " + std::to_string(number);
  for (int b = 0; b < text_blocks; ++b)
    m.Text += std::string(127, static_cast<char>('a' + (number + b) % 26)) + "\xE3";
  return m;
}

// The numbers the reader yields, each header and text checked against what
// was written for it.
std::vector<std::int32_t> ReadRange(MessageRangeReader& reader, const std::vector<SimMessage>& written) {
  std::vector<std::int32_t> numbers;
  while (reader.Next()) {
    const MessageHeaderView& h = reader.Header();
    numbers.push_back(h.Number);
    for (const SimMessage& m : written) {
      if (m.Number != h.Number) continue;
      EXPECT_EQ(h.Status, m.Status) << m.Number;
      EXPECT_EQ(h.Reference, m.Reference) << m.Number;
      EXPECT_EQ(h.To, m.To) << m.Number;
      EXPECT_EQ(h.From, m.From) << m.Number;
      EXPECT_EQ(h.Subject, m.Subject) << m.Number;
      EXPECT_EQ(h.Date, m.Date) << m.Number;
      EXPECT_EQ(reader.Text(), m.Text) << m.Number;
    }
  }
  return numbers;
}

TEST(MessageRangeReader, TheRangeOfIndexPositionsInOrder) {
  ScratchDir dir("satchel-range");
  SimBase base;
  base.LowMessage = 101;
  for (std::int32_t n = 101; n <= 110; ++n) {
    if (n == 104) continue;  // never written: its entry holds 0
    SimMessage m = Message(n, n % 4);
    m.Removed = n == 107;
    base.Messages.push_back(m);
  }
  const std::string path = dir / "MSGS";
  hostsim::WriteMessageBase(path, base);

  struct Case {
    const char* label;
    std::int32_t first, last;
    std::vector<std::int32_t> numbers;
  };
  const Case cases[] = {
      {"the whole base", 1, 10, {101, 102, 103, 105, 106, 108, 109, 110}},
      {"after the last read", 5, 10, {105, 106, 108, 109, 110}},
      {"a first position below 1 starts at 1", -3, 2, {101, 102}},
      {"a last position past the index is cut", 9, 99, {109, 110}},
      {"one position", 3, 3, {103}},
      {"a missing message only", 4, 4, {}},
      {"first after last", 6, 5, {}},
      {"wholly past the index", 11, 20, {}},
  };
  MessageRangeReader reader;  // one reader, opened again for each range
  for (const Case& c : cases) {
    ASSERT_TRUE(reader.Open(path, c.first, c.last)) << c.label;
    EXPECT_EQ(ReadRange(reader, base.Messages), c.numbers) << c.label;
    EXPECT_FALSE(reader.Next()) << c.label;  // and stays at the end
  }
}

// Entries that name no message, or a header the file does not hold whole,
// are passed over; a text cut short by the end of the file is given as far
// as it goes.
TEST(MessageRangeReader, EntriesThatNameNoMessageArePassedOver) {
  ScratchDir dir("satchel-range");
  SimBase base;
  base.Messages = {Message(1, 1), Message(2, 2)};
  SimMessage zero_blocks = Message(3, 1);
  zero_blocks.Blocks = 0;
  base.Messages.push_back(zero_blocks);
  base.Messages.push_back(Message(4, 1));
  const std::string path = dir / "MSGS";
  hostsim::WriteMessageBase(path, base);
  Bytes file = hostsim::ReadBytes(path).value_or("");
  Bytes index = hostsim::ReadBytes(path + ".NDX").value_or("");
  const auto blocks = static_cast<std::int32_t>(file.size() / 128);

  // Past the messages: a header promising 10 text blocks, with one and a
  // piece of a block after it.
  Bytes torn_header(128, ' ');
  torn_header.replace(1, 4, hostsim::SimMbf(9));
  torn_header[9] = 11;
  torn_header.replace(23, 4, "TORN");
  file += torn_header + std::string(128, 't');
  index += hostsim::SimMbf(-5);             // 5: removed the other way
  index += hostsim::SimMbf(blocks + 50);    // 6: past the end of the file
  index += hostsim::SimMbf(blocks + 3);     // 7: a header with 100 of its 128 bytes
  index += hostsim::SimMbf(blocks + 1);     // 8: the torn message
  index += std::string("\x00\x00", 2);      // a last entry cut short
  file += std::string(100, 'h');
  hostsim::WriteBytes(path, file);
  hostsim::WriteBytes(path + ".NDX", index);

  MessageRangeReader reader;
  ASSERT_TRUE(reader.Open(path, 1, 20));
  std::vector<std::int32_t> numbers;
  std::string torn_text;
  while (reader.Next()) {
    numbers.push_back(reader.Header().Number);
    if (reader.Header().Number == 9) torn_text = std::string(reader.Text());
  }
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 4, 9}));
  EXPECT_EQ(torn_text, std::string(128, 't') + std::string(100, 'h'));
}

// A long range crosses the windows of the index and of the message file;
// every message comes out whole, and a reader opened again on another base
// reads nothing of the first.
TEST(MessageRangeReader, ALongRangeAcrossTheWindows) {
  ScratchDir dir("satchel-range");
  SimBase big;
  const std::int32_t count = static_cast<std::int32_t>(MessageRangeReader::kIndexWindow) * 2 + 100;
  for (std::int32_t n = 1; n <= count; ++n) big.Messages.push_back(Message(n, 1 + n % 5));
  hostsim::WriteMessageBase(dir / "BIG", big);
  SimBase small;
  small.Messages = {Message(1, 2), Message(2, 1)};
  small.Messages[0].Subject = "ONLY IN SMALL";
  hostsim::WriteMessageBase(dir / "SMALL", small);

  MessageRangeReader reader;
  ASSERT_TRUE(reader.Open(dir / "BIG", 1000, count));
  const std::vector<std::int32_t> numbers = ReadRange(reader, big.Messages);
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(count - 999));
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<std::int32_t>(1000 + i));

  ASSERT_TRUE(reader.Open(dir / "SMALL", 1, 2));
  EXPECT_EQ(ReadRange(reader, small.Messages), (std::vector<std::int32_t>{1, 2}));
}

TEST(MessageRangeReader, ABaseWithoutItsFilesIsNotOpened) {
  ScratchDir dir("satchel-range");
  SimBase base;
  base.Messages = {Message(1, 1)};
  hostsim::WriteMessageBase(dir / "NOINDEX", base);
  std::filesystem::remove(dir / "NOINDEX.NDX");
  hostsim::WriteBytes(dir / "ONLYINDEX.NDX", hostsim::SimMbf(2));

  MessageRangeReader reader;
  for (const std::string& path : {dir / "NOINDEX", dir / "ONLYINDEX", dir / "NOWHERE", std::string()}) {
    EXPECT_FALSE(reader.Open(path, 1, 1)) << path;
    EXPECT_FALSE(reader.Next()) << path;
  }
}

}  // namespace
}  // namespace satchel
