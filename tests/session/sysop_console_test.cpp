// The sysop console: the two status rows cell by cell, the clock on them,
// paging with its ten dots and Ctrl-K, and the chat.
#include "session/status_lines.h"
#include "session/sysop_console.h"

#include <gtest/gtest.h>

#include <map>

#include "session/logoff.h"
#include "session/spine_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::NodeFixture;

// Plays a sysop at the local console against a scripted keyboard, a fake line and a fake clock,
// and checks the local screen apart from the bytes sent to the caller. The paging and chat tests
// hand PageSysop a ChatState, -1 to page first or 0 to chat at once, and steer it from
// console.on_poll, where the poll count stands in for time. Waits advance the fake clock, so ten
// seconds of paging take no real time. The clock test draws the status rows first, because
// UpdateStatusClock is checked as a change to rows already there.
constexpr int kCtrlK = 11;
constexpr int kEsc = 27;

// Raw CP437 bytes of a stretch of cells.
std::string Cells(platform::Screen& screen, int row, int col, int len) {
  std::string out;
  // The cast makes a cell above 127 compare equal to the same byte in a literal such as "\xE1".
  for (int c = col; c < col + len; ++c) out += static_cast<char>(screen.At(row, c).ch);
  return out;
}

// A caller with the fields the status rows show, the bell on so that paging is possible, and a
// keyboard scripted by poll number.
struct ConsoleFixture : DoorFixture {
  ConsoleFixture() {
    s.config.SysopName = "DEMO SYSOP";
    s.caller.UserName = PadField("JOHN SAMPLE", 25);
    s.caller.ConnectSpeed = "14400";
    s.caller.LogonTime = "10:00";
    s.caller.PageBell = true;
    s.term.AnsiCapable = 1;
  }
  // Keyboard keys by poll number (1-based); a CR for the Enter prompt once
  // the polls given are over.
  void KeysAtPolls(std::map<int, int> keys, int enter_after) {
    // The map is captured by value because callers pass temporaries. ScriptedConsole counts the
    // poll before it calls this, so the first poll is number 1.
    console.on_poll = [this, keys, enter_after] {
      auto it = keys.find(console.polls);
      if (it != keys.end()) return it->second;
      // Waiting for an empty input queue keeps the CR behind characters a test typed earlier. With
      // enter_after 10 the CR comes at poll 11 at the earliest.
      if (console.polls > enter_after && link.input.empty() && !entered) {
        entered = true;
        link.Type("\r");
      }
      return platform::kNoKey;
    };
  }
  // Not reset by KeysAtPolls: once the CR has been typed, a second script on the same fixture
  // types none.
  bool entered = false;
};

TEST(StatusLine, RowsHoldTheirFieldsAtTheirColumnsInBlackOnWhite) {
  struct Case {
    std::string name;
    // The larger of 32 and 2 plus the trimmed name length: 31 letters fill columns 2 to 32, giving
    // 33, and 40 letters fill 2 to 41, giving 42.
    int program_col;
  } cases[] = {
      {"JOHN SAMPLE", 32},
      {std::string(30, 'N'), 32},  // ends just before the centre
      {std::string(31, 'N'), 33},  // reaches it: pushed past the name
      {std::string(40, 'N'), 42},
  };
  for (const Case& c : cases) {
    ConsoleFixture f;
    // Trailing blanks must not count as name: 30 letters and 3 blanks would otherwise reach column
    // 34 and push the program name off 32.
    f.s.caller.UserName = c.name + "   ";
    f.console.screen().WriteText("old text");
    ShowStatusLine(f.s);
    platform::Screen& screen = f.console.screen();

    EXPECT_EQ(Cells(screen, 24, 2, static_cast<int>(c.name.size())), c.name);
    // The literal is split because "\xE116" would read the digits 1 and 6 as part of the hex
    // escape.
    EXPECT_EQ(Cells(screen, 24, c.program_col, 15), "Satchel v1.0\xE1" "16") << c.name;
    // The cell to the left is blank for the 11-letter name, but holds the last N for the long
    // names, which touch the program name without a gap.
    EXPECT_EQ(screen.At(24, c.program_col - 1).ch, c.program_col == 32 && c.name.size() < 30 ? ' ' : 'N');
    EXPECT_EQ(Cells(screen, 24, 60, 7), "(14400)");
    EXPECT_EQ(Cells(screen, 24, 68, 5), "10:00");
    EXPECT_EQ(Cells(screen, 24, 74, 5), "12:00");
    for (int col = 1; col <= 79; ++col) {
      // Column 76 is the clock's colon, as the time starts at 74. Its 0xF0 is 0x70 with the blink
      // bit 0x80 added.
      EXPECT_EQ(screen.At(24, col).attr, col == 76 ? 0xF0 : 0x70) << "row 24 col " << col;
      EXPECT_EQ(screen.At(25, col).attr, 0x70) << "row 25 col " << col;
    }
    EXPECT_EQ(Cells(screen, 25, 1, 1), " ");
    // The key fields adjoin: 25 cells from column 2, 22 from 27, 16 from 49 and 15 from 65, ending
    // at 79.
    EXPECT_EQ(Cells(screen, 25, 2, 25), "[F7]=Immediate Logoff    ");
    EXPECT_EQ(Cells(screen, 25, 27, 22), "[F8]=Return to BBS    ");
    EXPECT_EQ(Cells(screen, 25, 49, 16), "[F10]=Chat ON   ");
    EXPECT_EQ(Cells(screen, 25, 65, 15), "[Esc]=Chat OFF ");
    EXPECT_EQ(screen.RowText(1).find("old text"), std::string::npos) << "the screen is cleared";
    // The window stops at row 23, which keeps the two status rows outside it.
    EXPECT_EQ(screen.window_top(), 1);
    EXPECT_EQ(screen.window_bottom(), 23);
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.col(), 1);
    // The caller's screen is cleared; the status rows are never sent.
    EXPECT_EQ(f.link.sent, "\f\r\n") << "graphics off: no colour is sent";
  }
}

TEST(StatusLine, ClockChangesOnlyAtANewMinuteAndLeavesTheCursor) {
  ConsoleFixture f;
  ShowStatusLine(f.s);
  platform::Screen& screen = f.console.screen();
  screen.MoveCursor(5, 7);
  const std::string sent = f.link.sent;
  // Redrawing the same time would leave the cells equal, so the screen's generation is what shows
  // that nothing was drawn.
  const unsigned long generation = screen.generation();

  f.clock.Set({12, 0, 40});
  UpdateStatusClock(f.s);
  EXPECT_EQ(screen.generation(), generation) << "same minute: nothing drawn";

  f.clock.Set({13, 5, 9});
  UpdateStatusClock(f.s);
  EXPECT_EQ(Cells(screen, 24, 74, 5), "13:05");
  EXPECT_EQ(screen.At(24, 74).attr, 0x70);
  EXPECT_EQ(screen.At(24, 76).attr, 0xF0) << "the blinking colon stays";
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 7);
  EXPECT_EQ(f.link.sent, sent);
}

TEST(PageSysop, BellOffAnswersAtOnce) {
  ConsoleFixture f;
  f.s.caller.PageBell = false;
  f.s.run.ChatState = -1;
  f.KeysAtPolls({}, 0);
  PageSysop(f.s);
  // rfind with position 0 matches at the start or not at all, so this is a "starts with" test.
  EXPECT_EQ(f.link.sent.rfind("Sorry, DEMO SYSOP isn't available for chat.\r\n", 0), 0u) << f.link.sent;
  EXPECT_NE(f.link.sent.find("Press (Enter) "), std::string::npos);
  EXPECT_EQ(f.link.sent.find(". "), std::string::npos);
  EXPECT_LT(f.clock.waited_ms(), 1000);
  EXPECT_EQ(f.console.beeps(), 0);
  EXPECT_EQ(f.s.run.ChatState, 0);
}

TEST(PageSysop, TenDotsThenSteppedOutAndCtrlKEndsAfterTheCurrentDot) {
  struct Case {
    const char* name;
    // Ctrl-K as the third character is read on the third pass, hence three dots for "ab\x0B".
    std::string from_caller;    // one character read per pass
    std::map<int, int> keys;    // local keys by poll
    int dots;
  } cases[] = {
      {"nobody answers", "", {}, 10},
      {"Ctrl-K from the caller", "ab\x0B", {}, 3},
      {"Ctrl-K from the sysop", "", {{1, kCtrlK}}, 1},
      {"other keys go on", "xyz", {{2, 'q'}}, 10},
  };
  for (const Case& c : cases) {
    ConsoleFixture f;
    f.s.run.ChatState = -1;
    f.link.Type(c.from_caller);
    f.KeysAtPolls(c.keys, 10);
    PageSysop(f.s);

    std::string dots;
    for (int i = 0; i < c.dots; ++i) dots += ". ";
    const std::string expected =
        "Paging DEMO SYSOP  <CTRL-K Aborts> \r\n" + dots + "\r\nSorry, DEMO SYSOP must have stepped out\r\n";
    EXPECT_EQ(f.link.sent.rfind(expected, 0), 0u) << c.name << ": " << f.link.sent;
    EXPECT_EQ(f.console.beeps(), c.dots) << c.name;
    EXPECT_GE(f.clock.waited_ms(), c.dots * 1000LL) << c.name;
    // A dot costs one second even when Ctrl-K cuts the paging short, and the Enter prompt that
    // follows must add less than another second.
    EXPECT_LT(f.clock.waited_ms(), (c.dots + 1) * 1000LL) << c.name;
    EXPECT_NE(f.console.screen().Dump().find("Press <ESC> to Chat with User."), std::string::npos);
    EXPECT_EQ(f.link.sent.find("Press <ESC>"), std::string::npos) << "the sysop's line is local";
    EXPECT_EQ(f.s.run.ChatState, 0);
  }
}

TEST(Chat, EscWhilePagingChatsAndEscEndsIt) {
  ConsoleFixture f;
  f.s.run.ChatState = -1;
  // 70 letters, a blank and "carried" make 78 characters.
  std::string carried_line = std::string(70, 'x') + " carried";  // 78 reached: wrapped
  f.console.on_poll = [&]() -> int {
    int n = f.console.polls;
    if (n == 2) return kEsc;  // second dot
    if (n == 4) f.link.Type("hello sysop\r");
    if (n == 6) f.link.Type(carried_line);
    if (n == 8) f.link.Type("!\r");
    if (n == 10) return kEsc;
    return platform::kNoKey;
  };
  PageSysop(f.s);

  const std::string& sent = f.link.sent;
  EXPECT_EQ(sent.find("must have stepped out"), std::string::npos);
  std::size_t here = sent.find("\r\nDEMO SYSOP is here!\a\r\n\r\n");
  ASSERT_NE(here, std::string::npos) << sent;
  EXPECT_EQ(sent.find(". . . "), std::string::npos) << "paging stopped at the second dot";
  std::size_t hello = sent.find("hello sysop", here);
  ASSERT_NE(hello, std::string::npos);
  // The wrapped word is shown at the start of the next line and continues it.
  std::size_t wrapped = sent.find(" \r\ncarried!", hello);
  EXPECT_NE(wrapped, std::string::npos) << sent.substr(hello);
  EXPECT_EQ(f.s.run.ChatState, 0);
  EXPECT_FALSE(f.s.term.ChatMode);
  EXPECT_EQ(f.s.term.EraseCount, 0);
}

TEST(Chat, F10ChatsAtOnceAndCarrierLossLogsOffAbnormally) {
  NodeFixture f;
  f.Start();
  f.s.run.ChatState = 0;  // F10
  f.console.on_poll = [&] {
    // The line drops at the second poll, late enough for the chat to have greeted the caller.
    if (f.console.polls == 2) f.link.carrier = false;
    return platform::kNoKey;
  };
  PageSysop(f.s);
  ASSERT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(f.s.run.EndKind, SessionEnd::Abnormal);
  f.s.run.AbnormalExit = 1;  // as the main loop does
  Logoff(f.s);
  EXPECT_EQ(f.link.sent.find("Paging"), std::string::npos);
  EXPECT_NE(f.link.sent.find("DEMO SYSOP is here!\a"), std::string::npos);
  std::string log = testing::ReadFile(f.CallerLogPath());
  EXPECT_NE(log.find("JOHN SAMPLE Off Abnormally"), std::string::npos) << log;
}

}  // namespace
}  // namespace satchel
