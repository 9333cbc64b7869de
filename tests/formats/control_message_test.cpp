// Control messages: what a reply to SATCHEL asks of the door.
#include "formats/control_message.h"

#include <gtest/gtest.h>

#include <string>

namespace satchel {
namespace {

using Kind = ControlCommand::Kind;
using Number = ControlCommand::Number;

// Covers the two steps by which a reply becomes a command. IsControlMessage looks at the addressee
// alone, ignoring case and surrounding spaces but demanding the whole name, so SATCHELS is
// ordinary mail. ReadControlMessage then turns the conference, subject and text into a
// ControlCommand, whose Number values tell a usable number from a negative or unreadable one.
TEST(ControlMessage, OnlyTheControlNameIsACommand) {
  struct Case {
    const char* to;
    bool control;
  };
  const Case cases[] = {
      {"SATCHEL                  ", true}, {"satchel", true},   {"  Satchel  ", true},
      {"SATCHEL\0\0\0", true},              {"SATCHEL SYSOP", false}, {"SATCHELS", false},
      {"ALL", false},                      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsControlMessage(c.to), c.control) << c.to;
}

TEST(ControlMessage, CommandConferenceAndResetNumber) {
  struct Case {
    const char* conference;
    const char* subject;
    std::string text;
    Kind kind;
    Number conference_number;
    long long conference_value;
    Number message_number = Number::Good;
    long long message = 0;
  };
  // The byte E3 ends a line of message text, and only the first line is read for the number: "
  // 150 " followed by more text gives 150. Twenty nines would overflow 64 bits, yet the result is
  // still Good, held at 1'000'000'000'000. One literal is split after \xE3 because the digits
  // behind it would otherwise be taken into the hex escape.
  const Case cases[] = {
      {"3      ", "ADD                      ", "\xE3", Kind::Add, Number::Good, 3},  // as MultiMail writes it
      {"  12", "drop", "", Kind::Drop, Number::Good, 12},
      {"0", " Reset ", "  150 \xE3more text\xE3", Kind::Reset, Number::Good, 0, Number::Good, 150},
      {"1", "RESET", "40\r\n", Kind::Reset, Number::Good, 1, Number::Good, 40},
      {"1", "RESET", "-5\xE3", Kind::Reset, Number::Good, 1, Number::Negative},
      {"1", "RESET", "\xE3" "150\xE3", Kind::Reset, Number::Good, 1, Number::NotANumber},  // the first line only
      {"1", "RESET", "15O\xE3", Kind::Reset, Number::Good, 1, Number::NotANumber},
      {"1", "RESET", "", Kind::Reset, Number::Good, 1, Number::NotANumber},
      {"1", "RESET", "99999999999999999999\xE3", Kind::Reset, Number::Good, 1, Number::Good, 1'000'000'000'000},
      {"-1", "ADD", "", Kind::Add, Number::Negative, 0},
      {"abc", "ADD", "", Kind::Add, Number::NotANumber, 0},
      {"", "ADD", "", Kind::Add, Number::NotANumber, 0},
      {"1 2", "ADD", "", Kind::Add, Number::NotANumber, 0},
      {"1", "ADD ME", "", Kind::Unknown, Number::Good, 1},
      {"1", "CONFIG", "", Kind::Unknown, Number::Good, 1},
      {"1", "", "", Kind::Unknown, Number::Good, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.conference) + " / " + c.subject + " / " + c.text);
    const ControlCommand got = ReadControlMessage(c.conference, c.subject, c.text);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.conference_number, c.conference_number);
    // The value is compared only when the number is Good; in other rows the 0 is just a filler.
    if (c.conference_number == Number::Good) {
      EXPECT_EQ(got.conference, c.conference_value);
    }
    // Only RESET takes a message number, so rows of other kinds leave these fields at their
    // defaults.
    if (c.kind == Kind::Reset) {
      EXPECT_EQ(got.message_number, c.message_number);
      if (c.message_number == Number::Good) {
        EXPECT_EQ(got.message, c.message);
      }
    }
  }
}

}  // namespace
}  // namespace satchel
