// MESSAGES.DAT pieces: the producer block, the selection of a message for
// the caller, a packet text with its tagline, and the 128-byte header.
#include "packet/qwk_messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace satchel {
namespace {

// Checks the pieces of MESSAGES.DAT as plain values in memory, without a session or files.
// SelectMessage decides from the caller's settings and a message header whether a message is
// exported and under which name it is addressed. PacketText trims the body, adds a tear line where
// needed, then this tag and the tagline, and pads to whole 128-byte blocks. QwkHeader builds the
// block that goes in front of that text. The tag is 17 bytes long, a number the size calculations
// below depend on.
const std::string kTag = " \xFE Satchel 1.0 \xFE ";

TEST(ProducerBlock, IsOneBlockWithTheCompatibilityTexts) {
  const std::string b = ProducerBlock();
  ASSERT_EQ(b.size(), 128u);
  EXPECT_EQ(b.substr(0, 20), "Produced by Qmail...");
  // The 53 characters after the producer name must not be blank, but their wording is left open.
  // They end at 20 + 53 = 73, where the next check begins.
  EXPECT_NE(b.substr(20, 53).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(b.substr(73, 7), std::string(7, ' '));
  EXPECT_EQ(b.substr(80, 34), "Above for Compatibility with Qmail");
  EXPECT_EQ(b.substr(114), std::string(14, ' '));
}

// One row of the rules table: the message, the three caller settings, then the expected result.
// The last flag, counted, is compared with the selection's to_caller. It differs from personal for
// a message the caller wrote, which is personal but not counted.
struct SelectionCase {
  const char* label;
  char status;
  const char* to;
  const char* from;
  bool receive_from_you, only_to_you, include_all;
  bool exported, personal, counted;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) {
  *os << c.label << " (status '" << c.status << "', to \"" << c.to << "\", from \"" << c.from << "\")";
}

class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

// The rows show how the rules rank. A message to ALL needs include-all even when the caller wrote
// it. Only-to-you drops the caller's own messages although receive-from-you is on. A private
// message to someone else is not exported under any setting, unless the caller wrote it and
// receive-from-you is on.
TEST_P(SelectionTable, AppliesTheCallersSettings) {
  const SelectionCase& c = GetParam();
  CallerState caller;
  // The caller's name is padded to 25 characters while the names in the rows are not, so the
  // comparison has to disregard the padding.
  caller.UserName = PadField("JOHN DOE", 25);
  caller.ReceiveFromYou.on = c.receive_from_you;
  caller.OnlyToYou.on = c.only_to_you;
  caller.IncludeAll.on = c.include_all;
  MessageHeaderView m;
  m.Status = c.status;
  m.To = c.to;
  m.From = c.from;
  const Selection sel = SelectMessage(caller, m);
  EXPECT_EQ(sel.exported, c.exported);
  // For a message that is not exported the other two flags carry no meaning, so they are compared
  // only together with exported.
  EXPECT_EQ(sel.exported && sel.personal, c.personal);
  EXPECT_EQ(sel.exported && sel.to_caller, c.counted);
}

// Settings: receive-from-you, only-to-you, include-all.
INSTANTIATE_TEST_SUITE_P(
    Rules, SelectionTable,
    ::testing::Values(
        SelectionCase{"ToCaller", ' ', "JOHN DOE", "SUE SMITH", false, false, false, true, true, true},
        SelectionCase{"ToCallerOnlyToYou", ' ', "JOHN DOE", "SUE SMITH", false, true, false, true, true, true},
        SelectionCase{"ToOther", ' ', "BOB", "SUE SMITH", false, false, false, true, false, false},
        SelectionCase{"ToOtherOnlyToYou", ' ', "BOB", "SUE SMITH", false, true, false, false, false, false},
        SelectionCase{"NameCaseMatters", ' ', "John Doe", "SUE SMITH", false, true, false, false, false, false},
        SelectionCase{"ToAllWithout", ' ', "ALL", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"ToAllWith", ' ', "ALL", "SUE SMITH", false, false, true, true, false, false},
        SelectionCase{"ToAllanCountsAsAll", ' ', "ALLAN", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"FromCallerOff", ' ', "BOB", "JOHN DOE", false, false, false, false, false, false},
        SelectionCase{"FromCallerOn", ' ', "BOB", "JOHN DOE", true, false, false, true, true, false},
        SelectionCase{"FromCallerOnlyToYou", ' ', "BOB", "JOHN DOE", true, true, false, false, false, false},
        SelectionCase{"AllFromCallerNeedsIncludeAll", ' ', "ALL", "JOHN DOE", true, false, false, false, false, false},
        SelectionCase{"AllFromCallerIncludeAll", ' ', "ALL", "JOHN DOE", false, false, true, true, false, false},
        SelectionCase{"UserMacro", ' ', "@USER@", "SYSOP", false, true, false, true, true, true},
        SelectionCase{"UserMacroInside", ' ', "DEAR @USER@", "SYSOP", false, false, false, true, true, true},
        SelectionCase{"PrivateToOther", '*', "BOB", "SUE SMITH", true, false, true, false, false, false},
        SelectionCase{"PrivateToCaller", '*', "JOHN DOE", "SUE SMITH", false, false, false, true, true, true},
        SelectionCase{"PrivateFromCallerOff", '*', "BOB", "JOHN DOE", false, false, false, false, false, false},
        SelectionCase{"PrivateFromCallerOn", '*', "BOB", "JOHN DOE", true, false, false, true, true, false},
        SelectionCase{"PrivateToAll", '*', "ALL", "SUE SMITH", false, false, true, false, false, false},
        SelectionCase{"ReadPrivateToOther", '+', "BOB", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"ReadPrivateToCaller", '+', "JOHN DOE", "SUE SMITH", false, false, false, true, true, true},
        SelectionCase{"SysopCommentToSysop", '~', "SYSOP", "SUE SMITH", true, false, true, false, false, false},
        SelectionCase{"SysopCommentToCaller", '~', "JOHN DOE", "SUE SMITH", false, true, false, true, true, true},
        SelectionCase{"SysopCommentFromCallerOn", '~', "SYSOP", "JOHN DOE", true, false, false, true, true, false},
        SelectionCase{"SysopCommentFromCallerOff", '~', "SYSOP", "JOHN DOE", false, false, true, false, false, false},
        SelectionCase{"SysopCommentToAll", '~', "ALL", "SUE SMITH", false, false, true, false, false, false},
        SelectionCase{"ReadSysopCommentToSysop", '`', "SYSOP", "SUE SMITH", true, false, true, false, false, false},
        SelectionCase{"ReadSysopCommentToCaller", '`', "JOHN DOE", "SUE SMITH", false, false, false, true, true, true},
        SelectionCase{"ReadSysopCommentFromCallerOn", '`', "SYSOP", "JOHN DOE", true, false, false, true, true, false},
        SelectionCase{"PasswordToCaller", '%', "JOHN DOE", "SUE SMITH", false, false, false, true, true, true},
        SelectionCase{"PasswordToOther", '%', "BOB", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"ReadPasswordToOther", '^', "BOB", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"GroupPasswordToOther", '!', "BOB", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"ReadGroupPasswordToOther", '#', "BOB", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"GroupPasswordToAll", '$', "ALL", "SUE SMITH", false, false, true, false, false, false},
        SelectionCase{"ReadPublic", '-', "BOB", "SUE SMITH", false, false, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The expanded name is returned in the selection's own field, without the padding of the caller's
// name.
TEST(SelectMessage, UserMacroAddressesThePacketCopyToTheCaller) {
  CallerState caller;
  caller.UserName = PadField("JOHN DOE", 25);
  MessageHeaderView m;
  m.To = "@USER@";
  EXPECT_EQ(SelectMessage(caller, m).to, "JOHN DOE");
}

TEST(PacketText, TearLineOnlyWhenNoneNearTheEnd) {
  // Five bytes. 0xE3 is the line end within message text, so the tear line is matched together
  // with the line ends on both sides.
  const std::string tear = "\xE3---\xE3";
  struct Case {
    const char* label;
    std::string text;
    std::string expected_start;  // what precedes the tag
  };
  // More than 300 bytes follow this tear line, which puts it outside the last 256, so a second one
  // is expected after the text.
  const std::string early_tear = "A\xE3---\xE3" + std::string(300, 'x') + "\xE3";
  // Only the 12 bytes of the origin line follow this tear line, so it counts and the tag comes
  // directly after the text.
  const std::string late_tear = std::string(300, 'x') + "\xE3---\xE3" + "Origin line\xE3";
  // The second row gives its length because the blanks include NUL bytes: 3 bytes of text and 6 to
  // be removed.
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
    // Stops before the checks below take positions at unpadded.size() in a shorter string.
    ASSERT_GE(out.size(), unpadded.size()) << c.label;
    EXPECT_EQ(out.substr(0, unpadded.size()), unpadded) << c.label;
    EXPECT_EQ(out.size() % 128, 0u) << c.label;
    // Together with the check above this fixes the length at the next multiple of 128. "Hi" with
    // its line end gives 3 + 5 + 17 + 6 = 31 bytes, so 97 blanks follow.
    EXPECT_LT(out.size() - unpadded.size(), 128u) << c.label;
    EXPECT_EQ(out.find_first_not_of(' ', unpadded.size()), std::string::npos) << c.label;
  }
}

TEST(PacketText, ExactMultipleOfABlockIsNotPadded) {
  const std::string tagline = "My BBS";
  // 256 bytes with tear line, tag and tagline.
  const std::string text = std::string(256 - 5 - 17 - tagline.size() - 1, 'a') + "\xE3";
  // The text is 227 letters and a line end, 228 bytes; the tear line, tag and tagline add 5 + 17 +
  // 6 = 28 and reach exactly 256. A further block of blanks would be wrong here.
  const std::string out = PacketText(text, tagline);
  EXPECT_EQ(out.size(), 256u);
  EXPECT_EQ(out.substr(out.size() - tagline.size()), tagline);
}

// The blanks are passed over a word at a time: bytes one bit away from a
// space or a NUL must end the run wherever they sit in the word.
TEST(PacketText, TrailingBlanksRemovedWhateverTheirRunAndTheLastByte) {
  const std::string tear = "\xE3---\xE3";
  // '!', '`' and 0xA0 differ from a space in one bit, and '@', 0x01 and 0x80 from a NUL. The
  // others are ordinary text, the line end and a byte with all bits set.
  const char lasts[] = {'x', '!', '@', '`', '\x01', '\x80', '\xA0', '\xE3', '\xFF'};
  // Both lengths run from 0 to 40, so the run of blanks starts and ends at every position within a
  // word and also spans several words.
  for (std::size_t before = 0; before < 41; ++before) {
    for (std::size_t blanks = 0; blanks < 41; ++blanks) {
      std::string run;
      // Puts a NUL at positions 1, 4, 7 and so on among the spaces, so that mixed runs are tested
      // and not just runs of one kind.
      for (std::size_t i = 0; i < blanks; ++i) run += i % 3 == 1 ? '\0' : ' ';
      std::vector<std::string> bodies;
      // Blanks inside the text too: only its end is trimmed.
      for (char last : lasts) bodies.push_back("x" + std::string(before, ' ') + last);
      bodies.push_back(std::string(before, ' '));  // nothing but blanks: an empty body
      for (const std::string& body : bodies) {
        // A body of spaces alone is trimmed away together with the run. The other bodies end in a
        // byte that is not blank, so they must survive whole, inner spaces included.
        const std::string kept = body.find_first_not_of(' ') == std::string::npos ? "" : body;
        std::string expected = kept + tear + kTag + "T";
        // The outer remainder gives 0 instead of 128 when the text already fills its last block. A
        // body of 2 bytes gives 2 + 5 + 17 + 1 = 25, so 103 blanks are added.
        expected.append((128 - expected.size() % 128) % 128, ' ');
        EXPECT_EQ(PacketText(body + run, "T"), expected)
            << before << " before, " << blanks << " blanks, last byte " << +static_cast<unsigned char>(body.back());
      }
    }
  }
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
  // The addressee is passed separately and m.To stays unset, so a name replaced during selection
  // can be used. The 2 is the number of text blocks and 300 the conference.
  std::string h = QwkHeader(m, "JOHN DOE", 2, 300);
  ASSERT_EQ(h.size(), 128u);
  EXPECT_EQ(h[0], '*');
  // The field holds seven characters, and a longer number loses its last digits, not its first.
  EXPECT_EQ(h.substr(1, 7), "1234567");
  EXPECT_EQ(h.substr(8, 8), "03-15-26");
  EXPECT_EQ(h.substr(16, 5), "14:30");
  EXPECT_EQ(h.substr(21, 25), PadField("JOHN DOE", 25));
  EXPECT_EQ(h.substr(46, 25), PadField("SUE SMITH", 25));
  EXPECT_EQ(h.substr(71, 25), PadField("Re: Lunch", 25));
  EXPECT_EQ(h.substr(96, 12), std::string(12, ' '));
  EXPECT_EQ(h.substr(108, 8), std::string(8, ' '));  // reference 0
  // The block count includes the header itself: 2 text blocks + 1 = 3, written as digits and
  // filled with blanks.
  EXPECT_EQ(h.substr(116, 6), "3     ");
  EXPECT_EQ(static_cast<unsigned char>(h[122]), 0xE1);
  // The conference number takes two bytes here, so 300 is kept whole, unlike in an index record,
  // which has only the low 8 bits.
  EXPECT_EQ(GetU16(h, 123), 300);
  EXPECT_EQ(h.substr(125), "   ");

  // Short numbers are left-aligned and filled with blanks. A reference of 17 is written as digits,
  // whereas the 0 above left the field blank.
  m.Number = 42;
  m.Reference = 17;
  h = QwkHeader(m, "JOHN DOE", 1, 0);
  EXPECT_EQ(h.substr(1, 7), "42     ");
  EXPECT_EQ(h.substr(108, 8), "17      ");
}

}  // namespace
}  // namespace satchel
