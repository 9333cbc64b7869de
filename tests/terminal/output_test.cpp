// Printing to both screens, colours, the local ANSI writer, erasing, the log.
#include "terminal/output.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::Esc;
using testing::ScratchDir;

// Drives the terminal output functions against a DoorFixture, whose fake link keeps what the
// caller is sent and whose console keeps a screen that can be read back cell by cell. Most tests
// set the session's terminal fields directly, call one function, then compare the line's bytes
// with the local cursor, text and colours. Where set-up itself sends something, TakeSent is called
// first, so that the later comparison sees only the step under test. The log tests put a real file
// in a scratch directory before opening it, since line padding depends on the bytes already there.
TEST(Output, PrintLineGoesToBothScreensLocalFirst) {
  DoorFixture f;
  PrintLine(f.s, "hello");
  EXPECT_EQ(f.link.sent, "hello\r\n");
  EXPECT_EQ(f.Row(1).substr(0, 5), "hello");
  EXPECT_EQ(f.console.screen().row(), 2);
  EXPECT_EQ(f.console.screen().col(), 1);

  PrintText(f.s, "ab");
  EXPECT_EQ(f.link.sent, "hello\r\nab");
  EXPECT_EQ(f.console.screen().col(), 3);
}

// The two passes separate the reasons for silence: first local mode with a carrier present, then a
// remote session whose carrier is gone. Either one alone must keep the line empty.
TEST(Output, LocalModeOrNoCarrierSendsNothingButPrintsLocally) {
  for (bool local : {true, false}) {
    DoorFixture f;
    f.s.term.LocalMode = local;
    f.link.carrier = local;  // remote case: the carrier is gone
    // The toggle must go from off to on here. With graphics off SetColour leaves the local colour
    // at 7, and the check for attribute 12 would fail.
    f.s.term.GraphicsMode = false;
    ToggleGraphics(f.s);
    SetColour(f.s, TextColour::Red);
    PrintLine(f.s, "line");
    EXPECT_EQ(f.link.sent, "") << local;
    EXPECT_EQ(f.Row(1).substr(0, 4), "line");
    EXPECT_EQ(f.console.screen().At(1, 1).attr, 12) << "SetColour still sets the local colour";
  }
}

TEST(Output, SetColourWithGraphicsOnAndOff) {
  struct Case {
    TextColour colour;
    int local;
    const char* sequence;
  };
  // The two numberings differ: a PC attribute has blue as 1 and red as 4, ANSI has them the other
  // way round. Brightness is 8 added locally and the bold 1 on the line, so Red is 4 + 8 = 12 here
  // and 1;31 there.
  const Case cases[] = {
      {TextColour::Blue, 9, "[1;34m"},    {TextColour::Green, 10, "[1;32m"},
      {TextColour::Cyan, 11, "[1;36m"},   {TextColour::Red, 12, "[1;31m"},
      {TextColour::Magenta, 13, "[1;35m"}, {TextColour::Yellow, 14, "[1;33m"},
      {TextColour::White, 15, "[1;37m"},
  };
  for (const Case& c : cases) {
    DoorFixture on;
    on.s.term.AnsiCapable = 1;
    on.s.term.GraphicsMode = false;
    ToggleGraphics(on.s);
    // Switching graphics on sends a reset of its own, which would otherwise stand before the
    // colour's sequence.
    on.link.TakeSent();
    SetColour(on.s, c.colour);
    EXPECT_EQ(on.link.sent, Esc(c.sequence));
    EXPECT_EQ(on.s.term.CurrentColour, Esc(c.sequence));
    EXPECT_EQ(on.s.term.LocalColour, c.local);

    // Graphics was not switched on in this session, so CurrentColour stays empty and sending it
    // adds nothing to the line.
    DoorFixture off;
    SetColour(off.s, c.colour);
    SendText(off.s, off.s.term.CurrentColour);
    EXPECT_EQ(off.link.sent, "");
    EXPECT_EQ(off.s.term.CurrentColour, "");
    EXPECT_EQ(off.s.term.LocalColour, 7);
  }
}

// LocalColour and the console interpreter's attribute are separate state: after switching on, the
// session holds 15 while the interpreter holds 0x0E from the sequence it was given. Only after
// switching off do both read 7.
TEST(Output, ToggleGraphicsSendsItsResetAndWritesItToTheConsole) {
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  f.s.term.GraphicsMode = false;
  ToggleGraphics(f.s);
  EXPECT_EQ(f.link.TakeSent(), Esc("[0;1;33m"));
  EXPECT_TRUE(f.s.term.GraphicsMode);
  EXPECT_EQ(f.s.term.LocalColour, 15);
  EXPECT_EQ(f.s.term.ColourSequences[static_cast<int>(TextColour::Green)], Esc("[1;32m"));
  // The console device's interpreter took the bold yellow.
  EXPECT_EQ(f.console.screen().attr(), 0x0E);

  // The same call now goes the other way and empties the whole sequence table, so text built from
  // its entries carries no escapes while graphics is off.
  ToggleGraphics(f.s);
  EXPECT_EQ(f.link.TakeSent(), Esc("[0;37;40m"));
  EXPECT_FALSE(f.s.term.GraphicsMode);
  EXPECT_EQ(f.s.term.LocalColour, 7);
  for (const std::string& seq : f.s.term.ColourSequences) EXPECT_EQ(seq, "");
  EXPECT_EQ(f.console.screen().attr(), 0x07);
}

TEST(Output, EraseBackByteSequences) {
  struct Case {
    int ansi;
    bool chat;
    int count;
    std::string sent;
  };
  // Without ANSI the erase is made of backspaces, blanks and backspaces again; chat mode leaves
  // out the last group. With ANSI it is a cursor move left and an erase to the end of the line,
  // and the chat flag changes nothing.
  const Case cases[] = {
      {0, false, 1, "\b \b"},
      {0, false, 26, std::string(26, '\b') + std::string(26, ' ') + std::string(26, '\b')},
      {0, true, 2, "\b\b  "},
      {1, false, 3, Esc("[3D") + Esc("[K")},
      {1, true, 23, Esc("[23D") + Esc("[K")},
      {2, false, 1, "\b \b"},  // only a 1 means ANSI here
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.s.term.AnsiCapable = c.ansi;
    f.s.term.ChatMode = c.chat;
    // Thirty characters put the cursor in column 31. A count of 3 brings it back to 28 and blanks
    // columns 28 to 30, which are offsets 27 to 29 in the row's text.
    PrintText(f.s, "abcdefghijklmnopqrstuvwxyz0123");
    f.link.TakeSent();
    f.s.term.EraseCount = c.count;
    EraseBack(f.s);
    EXPECT_EQ(f.link.sent, c.sent) << c.ansi << " " << c.chat << " " << c.count;
    EXPECT_EQ(f.console.screen().col(), 31 - c.count);
    EXPECT_EQ(f.Row(1).substr(30 - c.count, c.count), std::string(c.count, ' '));
    EXPECT_EQ(f.Row(1).substr(0, 30 - c.count), std::string("abcdefghijklmnopqrstuvwxyz0123").substr(0, 30 - c.count));
  }
}

// Erasing replaces the characters but not their attributes: of x, y and z the last two become
// blanks, and column 3 still shows 0x1E.
TEST(Output, EraseBackKeepsTheCellColours) {
  DoorFixture f;
  f.s.term.LocalColour = 0x1E;
  PrintText(f.s, "xyz");
  f.s.term.EraseCount = 2;
  EraseBack(f.s);
  EXPECT_EQ(f.console.screen().At(1, 3).ch, ' ');
  EXPECT_EQ(f.console.screen().At(1, 3).attr, 0x1E);
}

// The prompt is 14 characters long, the same as EraseCount. Without ANSI the line is overwritten
// with one blank more than the count, between two carriage returns; both ways end in column 1.
TEST(Output, ErasePromptAfterPressEnter) {
  for (int ansi : {0, 1}) {
    DoorFixture f;
    f.s.term.AnsiCapable = ansi;
    PrintText(f.s, "Press (Enter) ");
    f.link.TakeSent();
    f.s.term.EraseCount = 14;
    ErasePrompt(f.s);
    EXPECT_EQ(f.link.sent, ansi == 0 ? "\r" + std::string(15, ' ') + "\r" : Esc("[14D") + Esc("[K"));
    EXPECT_EQ(f.console.screen().col(), 1);
    EXPECT_EQ(f.Row(1), std::string(80, ' '));
  }
}

// Only rows 1 to 23 scroll. The line feed on row 23 lifts A to row 22 and the older text from row
// 5 to 4, while the status rows 24 and 25 stay. The returned pair is the cursor after the last
// character.
TEST(Output, WriteLocalAnsiScrollsTheWindowOnRow23) {
  DoorFixture f;
  platform::Screen& screen = f.console.screen();
  screen.PutDirect(24, 1, "status one", 0x70);
  screen.PutDirect(25, 1, "status two", 0x70);
  screen.PutDirect(5, 1, "older", 0x07);
  screen.MoveCursor(23, 1);

  auto [row, col] = WriteLocalAnsi(f.s, "A\r\nB");
  EXPECT_EQ(row, 23);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(f.Row(22).substr(0, 2), "A ");
  EXPECT_EQ(f.Row(23).substr(0, 2), "B ");
  EXPECT_EQ(f.Row(4).substr(0, 5), "older");
  EXPECT_EQ(f.Row(24).substr(0, 10), "status one");
  EXPECT_EQ(f.Row(25).substr(0, 10), "status two");
}

// X fills row 23, column 80, which scrolls the window and carries it to row 22. The rest of the
// text is dropped, so Y and Z appear nowhere and the cursor is left at the start of the empty row.
TEST(Output, WriteLocalAnsiInTheLastCellStopsTheText) {
  DoorFixture f;
  platform::Screen& screen = f.console.screen();
  screen.MoveCursor(23, 80);
  auto pos = WriteLocalAnsi(f.s, "XYZ");
  EXPECT_EQ(pos, std::make_pair(23, 1));
  EXPECT_EQ(screen.At(22, 80).ch, 'X');
  EXPECT_EQ(f.Row(23), std::string(80, ' '));
  EXPECT_EQ(f.Row(24), std::string(80, ' '));
}

// The carriage return at the end moves from row 10 to row 11, not just to column 1. The colour
// sequence then takes no columns: three letters lead to column 4.
TEST(Output, WriteLocalAnsiEndingInCrGetsALineFeed) {
  DoorFixture f;
  f.console.screen().MoveCursor(10, 1);
  EXPECT_EQ(WriteLocalAnsi(f.s, "ab\r"), std::make_pair(11, 1));
  EXPECT_EQ(WriteLocalAnsi(f.s, Esc("[1;31mred")), std::make_pair(11, 4));
  EXPECT_EQ(f.console.screen().At(11, 1).ch, 'r');
}

// The form feed also sends the cursor home, from row 12, column 5, so "hi" lands at the top left.
TEST(Output, WriteLocalAnsiFormFeedClearsTheTextWindowOnly) {
  DoorFixture f;
  platform::Screen& screen = f.console.screen();
  screen.PutDirect(3, 1, "text", 0x07);
  screen.PutDirect(24, 1, "status", 0x70);
  screen.MoveCursor(12, 5);
  auto pos = WriteLocalAnsi(f.s, "\fhi");
  EXPECT_EQ(pos, std::make_pair(1, 3));
  EXPECT_EQ(f.Row(3), std::string(80, ' '));
  EXPECT_EQ(f.Row(1).substr(0, 2), "hi");
  EXPECT_EQ(f.Row(24).substr(0, 6), "status");
}

TEST(Output, EndLogLinePadsByTheLengthModulo64) {
  struct Case {
    std::size_t before;
    std::size_t after;
  };
  // Blanks fill the record up to 62 and CR LF completes 64; a remainder of 0, 1 or 63 gets CR LF
  // alone. For 74 bytes the remainder is 10, so 52 blanks and the line end give 128.
  const Case cases[] = {{0, 2}, {1, 3}, {2, 64}, {30, 64}, {61, 64}, {62, 64}, {63, 65}, {64 + 10, 128}};
  for (const Case& c : cases) {
    ScratchDir dir;
    // Nothing is written through the session before EndLogLine, so the padding has to count the
    // bytes the file held when it was opened.
    std::string path = dir.Write("CALLER", std::string(c.before, 'x'));
    DoorFixture f;
    f.s.host.Config.CallerLogPath = path;
    OpenConsoleAndLog(f.s, f.s.host.Config.CallerLogPath);
    EXPECT_EQ(f.s.term.CallerLogOpened, path);
    EndLogLine(f.s);
    std::string log = dir.Read("CALLER");
    EXPECT_EQ(log.size(), c.after) << c.before;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

// Opening must not truncate: the record already in the file and the one written before the second
// opening both survive. "Hello" with its indent is 11 characters, so 51 blanks and CR LF fill the
// record.
TEST(Output, CallerLogLinesAreAppended) {
  ScratchDir dir;
  std::string path = dir.Write("CALLER", std::string(62, '-') + "\r\n");
  DoorFixture f;
  f.s.host.Config.CallerLogPath = path;
  OpenConsoleAndLog(f.s, f.s.host.Config.CallerLogPath);
  WriteCallerLog(f.s, "      Hello");
  EndLogLine(f.s);
  OpenConsoleAndLog(f.s, f.s.host.Config.CallerLogPath);  // reopened at logoff
  WriteCallerLog(f.s, "      Again");
  EndLogLine(f.s);
  std::string log = dir.Read("CALLER");
  ASSERT_EQ(log.size(), 3u * 64);
  EXPECT_EQ(log.substr(64, 64), "      Hello" + std::string(51, ' ') + "\r\n");
  EXPECT_EQ(log.substr(128, 11), "      Again");
}

// PadLeft widens but does not cut, so a text longer than the width comes back whole. PrintedNumber
// puts a blank where a negative number has its minus sign.
TEST(Output, PadLeftAndPrintedNumber) {
  EXPECT_EQ(PadLeft("  42", 5), "   42");
  EXPECT_EQ(PadLeft("7", 1), "7");
  EXPECT_EQ(PadLeft("123456", 3), "123456");
  EXPECT_EQ(PadLeft("", 2), "  ");
  EXPECT_EQ(PrintedNumber(0), " 0");
  EXPECT_EQ(PrintedNumber(15), " 15");
  EXPECT_EQ(PrintedNumber(-3), "-3");
}

// A caller whose ANSI byte is 0 gets the text of whatever is sent, and not
// one escape sequence: colour sequences, resets, cursor moves, or raw ANSI
// from a display file.
TEST(Output, ACallerWithoutAnsiReceivesNoEscapeSequence) {
  const struct {
    const char* name;
    std::string text, sent;
  } cases[] = {
      {"a colour", Esc("[1;31m"), ""},
      {"text between colours", Esc("[1;33m") + "Hi" + Esc("[0m") + " there\r\n", "Hi there\r\n"},
      {"a cursor move and an erase", Esc("[5;20H") + "Menu" + Esc("[K"), "Menu"},
      {"a save-cursor at the end", "b" + Esc("[s"), "b"},
      {"an escape and one character", Esc("7") + "x", "x"},
      {"a sequence cut short", "y" + Esc("[1;3"), "y"},
      {"plain text", "plain\r\n", "plain\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.s.term.AnsiCapable = 0;
    SendText(f.s, c.text);
    EXPECT_EQ(f.link.sent, c.sent);
  }
  // The same rule through the higher calls: the resets of both toggles and the red are held back,
  // and only the printed text arrives.
  DoorFixture f;
  f.s.term.AnsiCapable = 0;
  ToggleGraphics(f.s);
  SetColour(f.s, TextColour::Red);
  PrintLine(f.s, "Red");
  ToggleGraphics(f.s);
  EXPECT_EQ(f.link.sent, "Red\r\n");
  EXPECT_FALSE(f.s.term.GraphicsMode);
}

}  // namespace
}  // namespace satchel
