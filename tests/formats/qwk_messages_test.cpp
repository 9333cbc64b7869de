// MESSAGES.DAT: the producer block, a packet text with its tagline, the
// 128-byte header, and the file as its writer lays messages into it.
#include "formats/qwk_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/file_bytes.h"
#include "support/packet_text.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::PacketText;

// 17 bytes long; the texts built below to fill whole blocks count on that number.
const std::string kTag = " \xFE Satchel 1.0 \xFE ";

TEST(ProducerBlock, IsOneBlockWithTheCompatibilityTexts) {
  const std::string b = ProducerBlock();
  ASSERT_EQ(b.size(), 128u);
  EXPECT_EQ(b.substr(0, 20), "Produced by Qmail...");
  // Just some text is required in these 53 bytes, not a certain wording. Together the parts make
  // 20 + 53 + 7 + 34 + 14 = 128.
  EXPECT_NE(b.substr(20, 53).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(b.substr(73, 7), std::string(7, ' '));
  EXPECT_EQ(b.substr(80, 34), "Above for Compatibility with Qmail");
  EXPECT_EQ(b.substr(114), std::string(14, ' '));
}

TEST(PacketText, TearLineOnlyWhenNoneNearTheEnd) {
  // 0xE3 ends a line in packet text. The tear line brings one in front as well, so after a text
  // that already ends its line an empty line appears.
  const std::string tear = "\xE3---\xE3";
  struct Case {
    const char* label;
    std::string text;
    std::string expected_start;  // what precedes the tag
  };
  // 301 bytes follow this tear line, which puts it outside the last 256, so another is added. In
  // the late text only the 12 bytes of the origin line follow, and it counts.
  const std::string early_tear = "A\xE3---\xE3" + std::string(300, 'x') + "\xE3";
  const std::string late_tear = std::string(300, 'x') + "\xE3---\xE3" + "Origin line\xE3";
  // The length 9 is given because the text holds two NULs, which would otherwise end it early;
  // they are trimmed like spaces.
  const Case cases[] = {
      {"plain", "Hi\xE3", "Hi\xE3" + tear},
      {"trailing blanks removed", std::string("Hi\xE3  \0\0  ", 9), "Hi\xE3" + tear},
      {"own tear line", "Hi\xE3---\xE3", "Hi\xE3---\xE3"},
      {"tear line too early", early_tear, early_tear + tear},
      {"tear line in the last 256", late_tear, late_tear},
      {"empty", "", tear},
  };
  for (const Case& c : cases) {
    const std::string out = PacketText(c.text, "My BBS");
    const std::string unpadded = c.expected_start + kTag + "My BBS";
    ASSERT_GE(out.size(), unpadded.size()) << c.label;
    EXPECT_EQ(out.substr(0, unpadded.size()), unpadded) << c.label;
    EXPECT_EQ(out.size() % 128, 0u) << c.label;
    // Fewer than 128 bytes of padding means that no block is added without need.
    EXPECT_LT(out.size() - unpadded.size(), 128u) << c.label;
    EXPECT_EQ(out.find_first_not_of(' ', unpadded.size()), std::string::npos) << c.label;
  }
}

TEST(PacketText, ExactMultipleOfABlockIsNotPadded) {
  const std::string tagline = "My BBS";
  // 256 bytes with tear line, tag and tagline.
  const std::string text = std::string(256 - 5 - 17 - tagline.size() - 1, 'a') + "\xE3";
  const std::string out = PacketText(text, tagline);
  // 228 bytes of text, 5 of tear line, 17 of tag and 6 of tagline make exactly 256. Padding by 128
  // minus the remainder would wrongly add a whole block here.
  EXPECT_EQ(out.size(), 256u);
  EXPECT_EQ(out.substr(out.size() - tagline.size()), tagline);
}

// The blanks are passed over a word at a time: bytes one bit away from a
// space or a NUL must end the run wherever they sit in the word.
TEST(PacketText, TrailingBlanksRemovedWhateverTheirRunAndTheLastByte) {
  const std::string tear = "\xE3---\xE3";
  // '!', '`' and 0xA0 are one bit away from a space, and '@', 0x01 and 0x80 one bit away from a
  // NUL. 0xE3 must stay too, since a line end is no blank.
  const char lasts[] = {'x', '!', '@', '`', '\x01', '\x80', '\xA0', '\xE3', '\xFF'};
  std::vector<std::string> texts, expected, labels;
  // Lengths from 0 to 40 on both sides move the last kept byte and the end of the run through
  // every position in a word, several times over.
  for (std::size_t before = 0; before < 41; ++before) {
    for (std::size_t blanks = 0; blanks < 41; ++blanks) {
      std::string run;
      // Every third blank is a NUL, starting with the second, so that both kinds occur within one
      // word.
      for (std::size_t i = 0; i < blanks; ++i) run += i % 3 == 1 ? '\0' : ' ';
      std::vector<std::string> bodies;
      // Blanks inside the text too: only its end is trimmed.
      for (char last : lasts) bodies.push_back("x" + std::string(before, ' ') + last);
      bodies.push_back(std::string(before, ' '));  // nothing but blanks: an empty body
      for (const std::string& body : bodies) {
        // A body of blanks alone, the empty one included, is trimmed away whole; any other body
        // keeps its inner blanks.
        const std::string kept = body.find_first_not_of(' ') == std::string::npos ? "" : body;
        std::string want = kept + tear + kTag + "T";
        // The outer remainder turns 128 into 0 when the text already fills its blocks.
        want.append((128 - want.size() % 128) % 128, ' ');
        texts.push_back(body + run);
        expected.push_back(want);
        // The last byte is shown as a number because many of these values cannot be printed, and
        // an empty body has no last byte to take.
        labels.push_back(std::to_string(before) + " before, " + std::to_string(blanks) + " blanks, last byte " +
                         std::to_string(+static_cast<unsigned char>(body.empty() ? 0 : body.back())));
      }
    }
  }
  const std::vector<std::string> written = testing::PacketTexts(texts, "T");
  // The loop below indexes both lists together, so a missing text has to stop the test here.
  ASSERT_EQ(written.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(written[i], expected[i]) << labels[i];
}

TEST(QwkHeader, FieldsAtTheirOffsets) {
  MessageHeaderView m;
  m.Status = '*';
  m.Number = 1234567890;  // wider than the field: cut
  m.Reference = 0;
  m.Date = "03-15-26";
  m.Time = "14:30";
  m.From = "SUE SMITH";
  m.Subject = "Re: Lunch";
  // The 2 counts the blocks of the text alone. The header adds its own, which is why the field
  // reads 3.
  std::string h = QwkHeader(m, "JOHN DOE", 2, 300);
  ASSERT_EQ(h.size(), 128u);
  EXPECT_EQ(h[0], '*');
  EXPECT_EQ(h.substr(1, 7), "1234567");
  EXPECT_EQ(h.substr(8, 8), "03-15-26");
  EXPECT_EQ(h.substr(16, 5), "14:30");
  EXPECT_EQ(h.substr(21, 25), PadField("JOHN DOE", 25));
  EXPECT_EQ(h.substr(46, 25), PadField("SUE SMITH", 25));
  EXPECT_EQ(h.substr(71, 25), PadField("Re: Lunch", 25));
  EXPECT_EQ(h.substr(96, 12), std::string(12, ' '));
  EXPECT_EQ(h.substr(108, 8), std::string(8, ' '));  // reference 0
  EXPECT_EQ(h.substr(116, 6), "3     ");
  // Where char is signed, 0xE1 would come out negative and never equal the constant without the
  // cast.
  EXPECT_EQ(static_cast<unsigned char>(h[122]), 0xE1);
  // 300 needs more than one byte and is kept whole in the two at offset 123.
  EXPECT_EQ(GetU16(h, 123), 300);
  EXPECT_EQ(h.substr(125), "   ");

  m.Number = 42;
  m.Reference = 17;
  h = QwkHeader(m, "JOHN DOE", 1, 0);
  EXPECT_EQ(h.substr(1, 7), "42     ");
  EXPECT_EQ(h.substr(108, 8), "17      ");
}

// Each message's header lies at the block RunningBlock named before it was
// written, its text as PacketText makes it, and the file ends on the block
// RunningBlock names next.
TEST(MessagesFile, EachMessageAtTheRunningBlockWithItsTextAndTagline) {
  testing::ScratchDir work("satchel-messages");
  const std::string path = work / "MESSAGES.DAT";
  MessagesFile file;
  ASSERT_TRUE(file.Create(path, "My BBS"));
  // Blocks are numbered from 1 and the producer block is the first, so the first message goes to
  // block 2.
  EXPECT_EQ(file.RunningBlock(), 2);
  struct Case {
    const char* label;
    std::string text;
    std::int32_t blocks;  // header included
  };
  // Tear line, tag and tagline add 28 bytes. An empty text thus needs one block and the header, 2
  // in all, and the longest needs 254 * 128 + 28 bytes, which is 255 blocks and the header.
  const Case cases[] = {
      {"no text", "", 2},
      {"one line", "Hi\xE3", 2},
      {"own tear line", "Hi\xE3---\xE3", 2},
      {"two blocks with the tagline", std::string(256 - 5 - 17 - 6 - 1, 'a') + "\xE3", 3},
      {"trailing blanks", std::string("Hi\xE3  \0\0", 7) + std::string(300, ' '), 2},
      {"the longest host text", std::string(254 * 128 - 1, 'q') + "\xE3", 256},
  };
  struct Written {
    std::int32_t block;
    std::string header, text;
  };
  std::vector<Written> written;
  int conference = 0;
  for (const Case& c : cases) {
    MessageHeaderView m;
    m.Status = '*';
    m.Number = 100 + conference;
    m.Reference = conference;
    m.Date = "03-15-26";
    m.Time = "14:30";
    m.From = "SUE SMITH";
    m.Subject = c.label;
    // Taken before Write, which moves the running block on by the number of blocks it returns.
    const std::int32_t block = file.RunningBlock();
    EXPECT_EQ(file.Write(m, "JOHN DOE", c.text, conference), c.blocks) << c.label;
    EXPECT_EQ(file.RunningBlock(), block + c.blocks) << c.label;
    const std::string text = PacketText(c.text, "My BBS");
    // The expected header is built with the block count of the finished text, after trimming and
    // the added lines, and not with that of the text passed in.
    written.push_back({block, QwkHeader(m, "JOHN DOE", text.size() / 128, conference), text});
    conference += 300;  // wider than the index's byte, kept in the header's 16 bits
  }
  const std::int32_t end = file.RunningBlock();
  ASSERT_TRUE(file.Close());

  const std::string bytes = testing::ReadFile(path);
  EXPECT_EQ(bytes.substr(0, 128), ProducerBlock());
  // The running block is the one after the last, counted from 1, so the file holds end - 1 blocks:
  // 268 here, with the running block at 269.
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(end - 1) * 128);
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Block 2 lies at offset 128, since the numbering starts at 1.
    const std::size_t at = static_cast<std::size_t>(written[i].block - 1) * 128;
    EXPECT_EQ(bytes.substr(at, 128), written[i].header) << cases[i].label;
    EXPECT_EQ(bytes.substr(at + 128, written[i].text.size()), written[i].text) << cases[i].label;
  }
}

TEST(MessagesFile, AFileThatCannotBeWrittenIsReported) {
  testing::ScratchDir work("satchel-messages");
  MessagesFile missing;
  EXPECT_FALSE(missing.Create(work / "gone/MESSAGES.DAT", "T"));

  MessagesFile file;
  ASSERT_TRUE(file.Create(work / "MESSAGES.DAT", "T"));
  ASSERT_TRUE(file.Close());
  MessageHeaderView m;
  file.Write(m, "BOB", "Hi\xE3", 0);  // after the close: refused, and it sticks
  EXPECT_FALSE(file.ok());
  // The first close succeeded, so it is the refused write that makes this one fail.
  EXPECT_FALSE(file.Close());
}

}  // namespace
}  // namespace satchel
