// Which messages the export takes for the caller: the settings, the
// private statuses and the @USER@ macro.
#include "packet/export_conference.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/bytes.h"

namespace satchel {
namespace {

// One row of the table: the message's status and names, the caller's three settings, then the
// three results wanted. Rows are filled by position and the last six fields are all bool, so a
// swapped pair still compiles. Keep this order when adding rows.
struct SelectionCase {
  const char* label;
  char status;
  const char* to;
  const char* from;
  bool receive_from_you, only_to_you, include_all;
  // A message from the caller can be personal without being counted: FromCallerOn ends in true,
  // true, false, while ToCaller ends in true, true, true. A row that is not exported must have
  // false in the last two as well, because the test masks both flags with sel.exported.
  bool exported, personal, counted;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) {
  *os << c.label << " (status '" << c.status << "', to \"" << c.to << "\", from \"" << c.from << "\")";
}

// The fixture holds nothing, since the test body builds a new caller and message for every row and
// no row can affect the next.
class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

// The rows pin how the settings rank. Only-to-you beats receive-from-you: FromCallerOnlyToYou has
// both on and is left out. A message to ALL needs include-all even when the caller wrote it. ALL
// is matched by how the name begins, so ALLAN is left out where BOB is exported. A '*' message
// goes out when it is to the caller, or from the caller with receive-from-you on; include-all does
// not open it, as PrivateToAll shows.
TEST_P(SelectionTable, AppliesTheCallersSettings) {
  const SelectionCase& c = GetParam();
  CallerState caller;
  // The caller's name is set through PadField at width 25 while the rows hold bare names, one of
  // them with a leading blank, so the match has to work across padding as well as case.
  caller.UserName = PadField("JOHN DOE", 25);
  caller.ReceiveFromYou.on = c.receive_from_you;
  caller.OnlyToYou.on = c.only_to_you;
  caller.IncludeAll.on = c.include_all;
  // Only the status and the two names are set. The other header fields keep their defaults, so a
  // rule that began to use one of them would need a new column here.
  MessageHeaderView m;
  m.Status = c.status;
  m.To = c.to;
  m.From = c.from;
  const Selection sel = SelectMessage(caller, m);
  EXPECT_EQ(sel.exported, c.exported);
  // The flag matters only for a message that is exported. Masking it lets SelectMessage leave any
  // value in personal for a message it refuses, and the row still expects false.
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
        // Readers keep names as typed: a name is the caller's in any case, and
        // ALL in any case is ALL.
        SelectionCase{"MixedCaseToIsTheCaller", ' ', "John Doe", "SUE SMITH", false, true, false, true, true, true},
        SelectionCase{"PrivateMixedCaseToCaller", '*', " john doe", "SUE SMITH", false, true, false, true, true, true},
        SelectionCase{"MixedCaseAllWithout", ' ', "All", "SUE SMITH", false, false, false, false, false, false},
        SelectionCase{"MixedCaseFromCallerOff", ' ', "BOB", "John Doe", false, false, false, false, false, false},
        SelectionCase{"PrivateMixedCaseFromCallerOn", '*', "BOB", "john doe", true, false, false, true, true, false},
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

// The table checks that the macro counts as the caller; this checks the name the selection hands
// back for the copy. Status and From stay at their defaults because they play no part in what is
// compared.
TEST(SelectMessage, UserMacroAddressesThePacketCopyToTheCaller) {
  CallerState caller;
  caller.UserName = PadField("JOHN DOE", 25);
  MessageHeaderView m;
  m.To = "@USER@";
  // The expected name has 8 characters, not the 25 of the padded field, so the padding must be
  // gone from the result. EXPECT_EQ would fail on trailing blanks.
  EXPECT_EQ(SelectMessage(caller, m).to, "JOHN DOE");
}

}  // namespace
}  // namespace satchel
