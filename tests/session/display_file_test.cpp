// Display files: colour codes, the first-name macro, paging, stopping.
#include "session/display_file.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::Esc;
using testing::ScratchDir;

const std::string kOn = Esc("[0;1;33m");   // the reset of graphics switched on
const std::string kOff = Esc("[0;37;40m");  // the reset of graphics switched off
// Ends the coloured part of a colour-code line: the expected bytes have it just before the line
// end.
const std::string kWhite = Esc("[1;37m");

// Adding 100 keeps the labels apart in a search: Lines(1, 50) gives L101 to L150, and none is part
// of another. Each line is 6 bytes with its CR LF, which is where the + 6 in the page-break test
// comes from.
std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "L" + std::to_string(100 + i) + "\r\n";
  return text;
}

// The search goes on one character after the last match, so overlapping matches count too: "aa" is
// in "aaa" twice.
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Answers the page-break prompt with the next key, only once it is shown.
void AnswerPrompts(DoorFixture& f, std::vector<int> answers) {
  // The hook outlives this call, so it shares ownership of the queue. It holds f by reference, so
  // f has to live as long as the hook.
  auto queue = std::make_shared<std::deque<int>>(answers.begin(), answers.end());
  f.console.on_poll = [&f, queue] {
    platform::Screen& screen = f.console.screen();
    // The display also looks for keys between lines, and an answer handed out too early could be
    // taken there instead of at the prompt. Once the queue is empty, a further prompt gets no
    // answer from here.
    if (queue->empty() || screen.RowText(screen.row()).find("More Y,n") == std::string::npos)
      return platform::kNoKey;
    int key = queue->front();
    queue->pop_front();
    return key;
  };
}

TEST(ColourCodeLine, CodesForCallersWithAndWithoutAnsi) {
  struct Case {
    int ansi;
    bool graphics;
    std::string line;
    std::string sent;
  };
  // The first digit after @X is the background, the second the foreground: in @X1F, 1 gives 44 and
  // F gives 1;37. In @X9F the first digit is 8 + 1, so blink (5) joins the same 44. A code without
  // two hex digits, such as @Xg7 or a cut-off @X1, goes out as text, and an escape sequence
  // already in the line passes unchanged.
  const Case cases[] = {
      {1, false, "@X1FHi", kOn + Esc("[0;1;37;44m") + "Hi" + kWhite + "\r\n" + kOff},
      {1, true, "@X1FHi", kOn + Esc("[0;1;37;44m") + "Hi" + kWhite + "\r\n"},
      {1, false, "Go @X9Fnow", kOn + "Go " + Esc("[0;1;5;37;44m") + "now" + kWhite + "\r\n" + kOff},
      {1, false, "@X0A@XE0x", kOn + Esc("[0;1;32;40m") + Esc("[0;1;5;30;43m") + "x" + kWhite + "\r\n" + kOff},
      // A caller without ANSI gets the text and not one escape sequence.
      {0, false, "@X1FHi @X47there", "Hi there\r\n"},
      {0, true, "@X1FHi", "Hi\r\n"},
      {1, false, "a@Xg7b@X", kOn + "a@Xg7b@X" + kWhite + "\r\n" + kOff},
      {1, false, "@X1", kOn + "@X1" + kWhite + "\r\n" + kOff},
      {1, false, "raw " + Esc("[1;31m") + "@X1F!", kOn + "raw " + Esc("[1;31m") + Esc("[0;1;37;44m") + "!" + kWhite + "\r\n" + kOff},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.s.term.AnsiCapable = c.ansi;
    // Starts from the opposite mode, so that the toggle lands on the one the case asks for.
    f.s.term.GraphicsMode = !c.graphics;
    ToggleGraphics(f.s);
    // Drops what the toggle may have sent, so that the comparison sees the bytes of the line
    // alone.
    f.link.TakeSent();
    ShowColourCodeLine(f.s, c.line);
    EXPECT_EQ(f.link.sent, c.sent) << c.line;
    // The mode has to come out as it went in. With graphics off, the line is framed by kOn and
    // kOff; with graphics on, kOff must not follow.
    EXPECT_EQ(f.s.term.GraphicsMode, c.graphics) << c.line;
    EXPECT_EQ(f.console.screen().row(), 2);
  }
}

TEST(ColourCodeLine, LocalColoursIncludingBlink) {
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  // On the console the two digits become the attribute byte as they stand: @X1F gives 0x1F. The
  // invalid @Xg7 takes up cells as plain text, just as it is sent to the caller.
  ShowColourCodeLine(f.s, "@X1FA@X9FB@Xg7");
  platform::Screen& screen = f.console.screen();
  EXPECT_EQ(screen.At(1, 1).ch, 'A');
  EXPECT_EQ(screen.At(1, 1).attr, 0x1F);
  EXPECT_EQ(screen.At(1, 2).ch, 'B');
  EXPECT_EQ(screen.At(1, 2).attr, 0x9F);  // blinking bright white on blue
  EXPECT_EQ(f.Row(1).substr(0, 6), "AB@Xg7");
}

TEST(SubstituteFirstName, Table) {
  struct Case {
    const char* line;
    const char* name;
    const char* result;
  };
  // A macro directly behind a replaced one stays as text, so two in a row with AL give AL@FIRST@,
  // while a space between them lets both be replaced. Without its closing @ the macro is left
  // alone.
  const Case cases[] = {
      {"Hello @FIRST@!", "JOHN", "Hello JOHN!"},
      {"Hello @first@!", "JOHN", "Hello JOHN!"},
      {"@First@ and @FIRST@.", "JOHN", "JOHN and JOHN."},
      {"@FIRST@@FIRST@", "AL", "AL@FIRST@"},
      {"no macro @FIRST", "JOHN", "no macro @FIRST"},
      // A name holding the macro is put in once for each macro and the search goes on after it.
      {"@FIRST@ @FIRST@", "X@FIRST@", "X@FIRST@ X@FIRST@"},
      {"@first@@first@@first@", "@first@@first@", "@first@@first@@first@@first@@first@@first@"},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituteFirstName(c.line, c.name), c.result) << c.line;
}

TEST(DisplayFile, PlainLinesMacroAndTheEnd) {
  ScratchDir dir;
  // The 0x1A byte ends the text, so the words after it must not be sent. The space behind \x1A
  // matters: a hex digit there would be read as part of the escape.
  std::string path = dir.Write("MENU.TXT", "Hello @FIRST@!\r\nline two\r\n\x1A junk after the end");
  DoorFixture f;
  // The field is padded with blanks, which must be gone when the name is put in: the "!" has to
  // follow JOHN directly.
  f.s.caller.FirstName = "JOHN     ";
  ShowDisplayFile(f.s, path);
  EXPECT_EQ(f.link.sent, "Hello JOHN!\r\nline two\r\n");
  EXPECT_EQ(f.Row(1).substr(0, 12), "Hello JOHN! ");
  EXPECT_EQ(f.Row(2).substr(0, 9), "line two ");
  // Read to its end: nothing still on its way to the caller is thrown away.
  EXPECT_EQ(f.link.log, "purge-in;");
  // Two lines were shown, yet the count is back at 1, so the next display starts a fresh page.
  EXPECT_EQ(f.s.term.LineCount, 1);
  EXPECT_FALSE(f.s.term.NonStop);
}

TEST(DisplayFile, NameIsFoundWithoutRegardToCase) {
  ScratchDir dir;
  dir.Write("Satchel.Hlp", "help\r\n");
  DoorFixture f;
  ShowDisplayFile(f.s, dir / "SATCHEL.HLP");
  EXPECT_EQ(f.link.sent, "help\r\n");
  // The door builds names as its home directory and a DOS-style "\\name".
  f.link.TakeSent();
  ShowDisplayFile(f.s, (dir / "") + "\\satchel.hlp");
  EXPECT_EQ(f.link.sent, "help\r\n");
}

TEST(DisplayFile, MissingFileShowsNothing) {
  ScratchDir dir;
  DoorFixture f;
  ShowDisplayFile(f.s, dir / "NOSUCH.MEN");
  EXPECT_EQ(f.link.sent, "");
  // Even the purge-in that a shown file leaves in the log is absent.
  EXPECT_EQ(f.link.log, "");
  EXPECT_EQ(f.Row(1), std::string(80, ' '));
}

TEST(DisplayFile, PageBreakAnswers) {
  const std::string more = "More Y,n, (D)=Don't Stop? ";
  struct Case {
    std::vector<int> answers;
    int prompts;
    std::string last_line;
    std::string not_shown;
  };
  // With 22 lines to a page, 50 lines bring prompts after L122 and L144, and the last 6 lines fit
  // without one. Enter counts as yes, n stops in either case, and d runs to the end without a
  // second prompt.
  const Case cases[] = {
      {{'n'}, 1, "L122", "L123"},
      {{'d'}, 1, "L150", ""},
      {{'\r', 'N'}, 2, "L144", "L145"},
      {{'y', 'y'}, 2, "L150", ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string path = dir.Write("LONG", Lines(1, 50));
    DoorFixture f;
    AnswerPrompts(f, c.answers);
    ShowDisplayFile(f.s, path);
    const std::string& sent = f.link.sent;
    EXPECT_EQ(CountOf(sent, more), c.prompts);
    // The first prompt comes right after the 22nd line.
    EXPECT_EQ(sent.find(more), sent.find("L122\r\n") + 6);
    EXPECT_NE(sent.find(c.last_line), std::string::npos);
    if (!c.not_shown.empty()) {
      EXPECT_EQ(sent.find(c.not_shown), std::string::npos);
    }
    if (c.prompts == 2) {
      EXPECT_EQ(sent.rfind(more), sent.find("L144\r\n") + 6);
    }
  }
}

TEST(DisplayFile, GoodbyeAfterTransferRunsWithoutPrompts) {
  ScratchDir dir;
  std::string path = dir.Write("BYE", Lines(1, 30));
  DoorFixture f;
  // Thirty lines would otherwise bring a prompt after the 22nd, and no answers are set up here.
  f.s.run.GoodbyeAfterTransfer = true;
  ShowDisplayFile(f.s, path);
  EXPECT_EQ(CountOf(f.link.sent, "More"), 0);
  EXPECT_EQ(CountOf(f.link.sent, "\r\n"), 30);
}

// The host's page length 0 means no pause; so does any length too short
// for a page, which would pause after every line.
TEST(DisplayFile, APageLengthBelowThreeNeverPauses) {
  const struct {
    int page, prompts;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {3, 3}};
  for (const auto& c : cases) {
    ScratchDir dir;
    std::string path = dir.Write("F", Lines(1, 6));
    DoorFixture f;
    f.s.caller.PageLength = static_cast<std::int16_t>(c.page);
    AnswerPrompts(f, {'\r', '\r', '\r'});
    ShowDisplayFile(f.s, path);
    EXPECT_EQ(CountOf(f.link.sent, "More"), c.prompts) << c.page;
    // The prompts add no line ends of their own, so the count stays 6 even with three of them.
    EXPECT_EQ(CountOf(f.link.sent, "\r\n"), 6) << c.page;
  }
}

TEST(DisplayFile, SaveCursorLineHasNoLineEndAndRestartsTheCount) {
  ScratchDir dir;
  std::string path = dir.Write("F", "a\r\nb" + Esc("[s") + "\r\nc\r\nd\r\ne\r\n");
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  // Two lines fill this page. The count restarts at the line with the saved cursor, so c and d
  // make up the first full page.
  f.s.caller.PageLength = 3;
  AnswerPrompts(f, {'y', 'y'});
  ShowDisplayFile(f.s, path);
  const std::string& sent = f.link.sent;
  EXPECT_NE(sent.find("b" + Esc("[s") + "c\r\n"), std::string::npos);
  // Without the restart the prompt would follow b; with it, it follows d.
  std::size_t prompt = sent.find("More");
  EXPECT_EQ(prompt, sent.find("d\r\n") + 3);
}

TEST(DisplayFile, ColourCodeLinesCountAndCarryTheirResets) {
  ScratchDir dir;
  std::string path = dir.Write("F", "@X1Fone\r\ntwo\r\n");
  DoorFixture f;
  f.s.term.AnsiCapable = 1;
  ShowDisplayFile(f.s, path);
  // The switch back to normal colours comes after the line end of the coloured line and before the
  // plain one, which carries no codes itself.
  EXPECT_EQ(f.link.sent, kOn + Esc("[0;1;37;44m") + "one" + kWhite + "\r\n" + kOff + "two\r\n");
}

TEST(DisplayFile, AbortKeyBetweenLinesStopsTheDisplay) {
  struct Case {
    std::string line;
    int local_key;
    bool stops;
  };
  // 0x0B is key 11 typed by the caller; the next two rows press a space and key 11 on the console.
  // Another key, such as x, lets the file run on.
  const Case cases[] = {{"\x0B", platform::kNoKey, true},
                        {"", ' ', true},
                        {"", 11, true},
                        {"x", platform::kNoKey, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string path = dir.Write("F", Lines(1, 5));
    DoorFixture f;
    f.link.Type(c.line);
    if (c.local_key != platform::kNoKey) f.console.PushKey(c.local_key);
    ShowDisplayFile(f.s, path);
    // The key is waiting before the display starts, yet the first line still goes out, because the
    // check comes after a line.
    EXPECT_EQ(f.link.sent, c.stops ? Lines(1, 1) : Lines(1, 5)) << c.local_key;
    // Only a stopped file throws away what is still on its way out.
    EXPECT_EQ(f.link.log.find("purge-out;") != std::string::npos, c.stops) << f.link.log;
    EXPECT_FALSE(f.s.run.SessionEnding);
  }
}

TEST(DisplayFile, NoCarrierShowsNothingAndLeavesThePort) {
  ScratchDir dir;
  std::string path = dir.Write("F", Lines(1, 5));
  DoorFixture f;
  f.link.carrier = false;
  ShowDisplayFile(f.s, path);
  EXPECT_EQ(f.link.sent, "");
  EXPECT_EQ(f.link.log, "");
  EXPECT_EQ(f.Row(1), std::string(80, ' '));
}

TEST(DisplayFile, CarrierLostDuringTheDisplayStopsIt) {
  ScratchDir dir;
  std::string path = dir.Write("F", Lines(1, 5));
  DoorFixture f;
  // The line is found gone by the write that ends the second line.
  f.link.on_write = [&f] {
    if (f.link.sent == Lines(1, 2)) f.link.carrier = false;
  };
  ShowDisplayFile(f.s, path);
  EXPECT_EQ(f.link.sent, Lines(1, 2));
  // Once the carrier is lost the port is left alone: neither the purge-in of a finished file nor
  // the purge-out of a stopped one appears.
  EXPECT_EQ(f.link.log, "");
}

TEST(DisplayFile, LocalModeShowsTheFileOnTheConsoleOnly) {
  ScratchDir dir;
  std::string path = dir.Write("F", "one\r\n" + Esc("[1;31mred") + "\r\n");
  DoorFixture f;
  f.s.term.LocalMode = true;
  ShowDisplayFile(f.s, path);
  EXPECT_EQ(f.link.sent, "");
  EXPECT_EQ(f.link.log, "");
  EXPECT_EQ(f.Row(1).substr(0, 4), "one ");
  EXPECT_EQ(f.Row(2).substr(0, 4), "red ");
  // ANSI numbers red 1, but the attribute byte has it as 4; with 8 for bright that makes 0x0C.
  EXPECT_EQ(f.console.screen().At(2, 1).attr, 0x0C);
}

}  // namespace
}  // namespace satchel
