// ReadLine: editing, bursts, hot keys, chat wrap, and the watch it keeps.
#include "session/read_line.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

// Runs ReadLine against a simulated line, local keyboard and clock, so that waits of several
// minutes can be measured to the second. Input comes from two sides: keys queued on the console,
// and chunks fed to the link as separate arrivals. ReadLine also starts from session state left by
// an earlier call, such as TypeAhead, so some tests call it repeatedly on one fixture to check
// what is carried over. Results are judged by the returned answer, the bytes sent to the caller,
// the local screen, and SessionEnding where the session is cut off.
const std::string kWarning = "Kbd timeout in 40 secs!";
// The warning is 23 characters long, so it is taken back with 23 backspaces, 23 blanks and 23 more
// backspaces. The bell occupies no column and is not counted.
const std::string kWarningSent =
    kWarning + "\a" + std::string(23, '\b') + std::string(23, ' ') + std::string(23, '\b');
const std::string kTimeoutSent = "\r\nKeyboard timeout!  Call again...\r\n";

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(ReadLine, WarnsAt40SecondsLeftAndTimesOutAt180) {
  ScratchDir dir;
  DoorFixture f;
  f.s.host.Config.CallerLogPath = dir.Write("CALLER", "");
  OpenConsoleAndLog(f.s, f.s.host.Config.CallerLogPath);
  platform::TimeOfDay seen{};
  f.console.on_poll = [&] {
    // An hour of 0 means "not recorded yet", so only the first poll after the warning is kept.
    // This works because the clock reads hour 12 in this test.
    if (seen.hour == 0 && f.link.sent.find(kWarning) != std::string::npos) seen = f.clock.Now();
    return platform::kNoKey;
  };
  ReadLine(f.s);

  EXPECT_EQ(f.link.sent, kWarningSent + kTimeoutSent);
  // Shown at 12:02:20, seen at the first poll after its two-second pause.
  EXPECT_EQ(platform::FormatClock(seen), "12:02:22");
  EXPECT_GE(f.clock.waited_ms(), 180000);
  EXPECT_LT(f.clock.waited_ms(), 181000);
  EXPECT_TRUE(f.s.run.SessionEnding);
  // Six blanks, 44 characters of text and 12 blanks make a log record of 62 characters before its
  // CR LF.
  EXPECT_EQ(dir.Read("CALLER"),
            "      Keyboard Time Expired! Disconnect Completed!" + std::string(12, ' ') + "\r\n");
}

TEST(ReadLine, TimeoutAcrossMidnightStillComesAfter180Seconds) {
  DoorFixture f;
  // The deadline falls at 00:02:00, after the second of the day has started again from 0.
  // DoorStartTime moves with the clock so that the minutes in the door also count from this
  // moment.
  f.clock.Set({23, 59, 0});
  f.s.time.DoorStartTime = "23:59:00";
  ReadLine(f.s);
  EXPECT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(f.link.sent, kWarningSent + kTimeoutSent);
  EXPECT_LT(f.clock.waited_ms(), 181000);
}

TEST(ReadLine, EveryLocalKeyMovesTheDeadlineAndRearmsTheWarning) {
  Answer answer;
  // Keys that do nothing at this prompt still show the sysop is there.
  const struct {
    const char* name;
    int key;
  } cases[] = {
      {"F1", platform::kExtendedKey + 0x3B},
      {"cursor up", platform::kExtendedKey + 0x48},
      {"a key without a PC code", platform::kExtendedKey},
      {"Backspace on an empty answer", 8},
      {"Ctrl-A", 1},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    bool pressed = false;
    f.console.on_poll = [&] {
      // The first warning came at 12:02:20 and the deadline stands at 12:03:00. A key at 12:02:50
      // moves the deadline to 12:05:50, which puts a second warning at 12:05:10. The flag delivers
      // the key once, even if several polls fall within that second.
      if (!pressed && platform::FormatClock(f.clock.Now()) == "12:02:50") {
        pressed = true;
        return c.key;
      }
      return platform::kNoKey;
    };
    answer = ReadLine(f.s);
    EXPECT_EQ(CountOf(f.link.sent, kWarning), 2) << c.name;
    EXPECT_EQ(platform::FormatClock(f.clock.Now()), "12:05:50") << c.name;
    EXPECT_EQ(answer.text, "") << c.name;
  }
}

TEST(ReadLine, IdleWaitsBlockInsteadOfSpinning) {
  Answer answer;
  DoorFixture f;
  // Polls 1 to 49 find no key, and each leads to one refresh and a wait of 100 ms. Poll 50
  // delivers Enter, so the total wait is 4900 ms.
  f.console.on_poll = [&] { return f.console.polls == 50 ? '\r' : platform::kNoKey; };
  answer = ReadLine(f.s);
  EXPECT_EQ(f.console.refreshes, 49);
  EXPECT_EQ(f.clock.waited_ms(), 49 * 100);
  EXPECT_EQ(answer.text, "");
  EXPECT_EQ(answer.key, -1);
  EXPECT_EQ(f.link.sent, " \r\n");
}

TEST(ReadLine, BurstWithItsCrIsTakenWhole) {
  struct Case {
    std::string burst;
    int max;
    std::string answer;
  };
  // A chunk that brings its own CR is not held to the length limit: "DGX" survives a limit of 1.
  // When the CR arrives separately the limit does apply, as the "abcdef" case of the editing test
  // shows. Case is left alone unless upper_case is set.
  const Case cases[] = {{"DG\r", 2, "DG"}, {"DGX\r", 1, "DGX"}, {"dg\r", 2, "dg"}};
  for (const Case& c : cases) {
    DoorFixture f;
    f.FeedLine({c.burst});
    const Answer answer = ReadLine(f.s, {.length = c.max});
    EXPECT_EQ(answer.text, c.answer);
    EXPECT_EQ(answer.key, c.answer[0]);
    EXPECT_EQ(f.link.sent, c.answer + " \r\n");
    EXPECT_EQ(f.console.screen().row(), 2);
    EXPECT_EQ(f.console.screen().col(), 1);
    EXPECT_FALSE(f.console.screen().cursor_visible());
  }
}

TEST(ReadLine, TextAfterTheCrStartsTheNextAnswer) {
  Answer answer;
  DoorFixture f;
  // The G behind the CR is kept for the next call and is not echoed until then, so it appears
  // after the first answer's line end.
  f.FeedLine({"D\rG"});
  answer = ReadLine(f.s);
  EXPECT_EQ(answer.text, "D");
  f.FeedLine({"\r"});
  answer = ReadLine(f.s);
  EXPECT_EQ(answer.text, "G");
  EXPECT_EQ(f.link.sent, "D \r\nG \r\n");
}

TEST(ReadLine, ACharacterOverTheLimitIsRefusedWithABell) {
  Answer answer;
  DoorFixture f;
  for (int key : {'a', 'b', 'c', '\r'}) f.console.PushKey(key);
  // The refused c costs only a bell. The answer stays open at its limit and still needs Enter to
  // end it.
  answer = ReadLine(f.s, {.length = 2, .upper_case = true});
  EXPECT_EQ(answer.text, "AB");
  EXPECT_EQ(f.link.sent, "AB\a \r\n");
  EXPECT_EQ(f.Row(1).substr(0, 3), "AB ");
}

TEST(ReadLine, EditingFromTheCallersSide) {
  Answer answer;
  struct Case {
    std::vector<std::string> chunks;
    int max;
    std::string answer;
    std::string sent;
  };
  // The explicit length of 2 is needed because a string built from the bare literal would stop at
  // its leading NUL. The pair counts as one editing key, so its x is not taken as text.
  const std::string nul_pair("\0x", 2);
  const Case cases[] = {
      // A cursor key (ESC and two characters) is a backspace.
      {{"A", "B", "\x1B[A", "\r"}, 72, "A", "AB\b \b \r\n"},
      // Backspaces of every kind on an empty answer do nothing.
      {{"\b", "\x1B[A", nul_pair, "\x7F", "x", "\r"}, 72, "x", "x \r\n"},
      // A backspace inside a burst drops what came with it in that pass.
      {{"x", "ab\bc", "\r"}, 72, "c", "x\b \bc \r\n"},
      // Pasted text goes in whole, and the limit still holds.
      {{"hello world", "\r"}, 72, "hello world", "hello world \r\n"},
      {{"abcdef", "\r"}, 4, "abcd", "\aabcd \r\n"},
      // A leading space is dropped; later ones are kept; LF is ignored.
      {{" ", "a", " ", "\n", "b", "\r"}, 72, "a b", "a b \r\n"},
      // Control characters other than the editing keys are ignored.
      {{"\x01", "\t", "k", "\r"}, 72, "k", "k \r\n"},
  };
  // In the burst case, x is already on the screen when "ab\bc" arrives. The a and b are dropped
  // without an echo, the backspace removes the x, and only the c remains.
  for (const Case& c : cases) {
    DoorFixture f;
    f.FeedLine(c.chunks);
    answer = ReadLine(f.s, {.length = c.max});
    EXPECT_EQ(answer.text, c.answer) << c.sent;
    EXPECT_EQ(f.link.sent, c.sent);
  }
}

TEST(ReadLine, LocalBackspaceEditsBothScreens) {
  Answer answer;
  DoorFixture f;
  // The first and third backspaces meet an empty answer and send nothing, so only the one after q
  // produces a rub-out. The int casts give the list a single element type, which the range loop
  // needs.
  for (int key : {8, int('q'), 8, 8, int('z'), int('\r')}) f.console.PushKey(key);
  answer = ReadLine(f.s);
  EXPECT_EQ(answer.text, "z");
  EXPECT_EQ(f.link.sent, "q\b \bz \r\n");
  EXPECT_EQ(f.Row(1).substr(0, 2), "z ");
}

TEST(ReadLine, HotKeysOutsideValidKeysAreIgnoredWithoutEcho) {
  Answer answer;
  for (bool quiet : {false, true}) {
    DoorFixture f;
    // Enter is refused here like q and z, because it is not in valid_keys. The lower-case n is
    // accepted as N, and a hot key ends the answer without waiting for Enter.
    f.FeedLine({"q", "z", "\r", "n"});
    answer = ReadLine(f.s, {.upper_case = true, .hot_key = true, .valid_keys = "YN", .quiet = quiet});
    EXPECT_EQ(answer.text, "N");
    EXPECT_EQ(f.link.sent, quiet ? "" : "N \r\n");
  }
}

TEST(ReadLine, ChatWrapsTheLastWordAt78) {
  Answer answer;
  DoorFixture f;
  f.s.run.ChatState = 1;
  f.s.term.ChatMode = true;
  // 70 + 7 + 1 makes 78 characters, so the Z reaches the limit. It is carried over without being
  // echoed, so only the six characters of "wrapme" have to be rubbed out. The space before the
  // word ends up in neither the answer nor TypeAhead.
  std::string typed = std::string(70, 'x') + " wrapme" + "Z";
  for (char c : typed) f.console.PushKey(c);
  answer = ReadLine(f.s, {.length = 78});
  EXPECT_EQ(answer.text, std::string(70, 'x'));
  EXPECT_EQ(f.s.input.TypeAhead, "wrapmeZ");
  EXPECT_EQ(f.link.sent, typed.substr(0, 77) + std::string(6, '\b') + std::string(6, ' ') + " \r\n");
  EXPECT_EQ(f.Row(1), std::string(70, 'x') + std::string(10, ' '));
  EXPECT_EQ(f.console.screen().row(), 2);
}

// A paste arrives as one piece: it is wrapped as typing would be, and
// every character reaches the caller's screen, before the wrap and after.
TEST(ReadLine, AChatPasteIsWrappedWithoutLosingACharacter) {
  DoorFixture f;
  f.s.run.ChatState = 1;
  f.s.term.ChatMode = true;
  std::string paste;
  // Numbered words make a lost, repeated or swapped word show up in the comparison. The text grows
  // to 203 characters and is then cut to 200, which leaves "w1" as its last word.
  for (int i = 1; paste.size() < 200; ++i) paste += (i > 1 ? " w" : "w") + std::to_string(1000 + i);
  paste.resize(200);
  f.link.Type(paste + "\r");  // pasted, then Enter
  std::vector<std::string> lines;
  // As the chat does: each line, then the carried word shown on the next.
  while (!f.link.input.empty() || !f.s.input.ChatPending.empty()) {
    const Answer answer = ReadLine(f.s, {.length = 78});
    ASSERT_FALSE(f.s.run.SessionEnding);
    lines.push_back(answer.text);
    // The next ReadLine takes TypeAhead as the start of its answer, so the carried word is printed
    // here to appear on the new line.
    PrintText(f.s, f.s.input.TypeAhead);
  }
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), 78u) << line;
    // The wrap drops the space at which it breaks, so one space per line break is put back before
    // comparing with the paste.
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, paste);
  std::string screen;
  for (int row = 1; row <= 6; ++row) {
    std::string text = f.Row(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) screen += (screen.empty() ? "" : " ") + text;
  }
  EXPECT_EQ(screen, paste);
  // The caller's copy: what the wrap rubbed out came again on the next line.
  std::string sent;
  for (char c : f.link.sent) {
    // Replays the sent bytes as an editable string: a backspace removes the last character, and
    // the blanks that follow it stand where the word was. Each finished line must therefore still
    // be found in one piece.
    if (c == '\b') {
      if (!sent.empty()) sent.pop_back();
    } else if (c != '\r') {
      sent += c;
    }
  }
  for (const std::string& line : lines) EXPECT_NE(sent.find(line), std::string::npos) << line;
}

TEST(ReadLine, ChatLineWithoutASpaceEndsUnchanged) {
  Answer answer;
  DoorFixture f;
  f.s.run.ChatState = 1;
  f.s.term.ChatMode = true;
  // No Enter is queued: the 78th character ends the line by itself. With no space to break at,
  // nothing is rubbed out or carried over.
  for (int i = 0; i < 78; ++i) f.console.PushKey('y');
  answer = ReadLine(f.s, {.length = 78});
  EXPECT_EQ(answer.text, std::string(78, 'y'));
  EXPECT_EQ(f.s.input.TypeAhead, "");
  EXPECT_EQ(f.link.sent, std::string(78, 'y') + " \r\n");
}

TEST(ReadLine, LocalEscEndsChatButIsAnOrdinaryKeyOutsideIt) {
  Answer answer;
  DoorFixture chat;
  chat.s.run.ChatState = 1;
  chat.s.term.ChatMode = true;
  chat.console.PushKey(27);
  answer = ReadLine(chat.s, {.length = 78});
  EXPECT_EQ(chat.s.run.ChatState, 0);

  DoorFixture prompt;
  for (int key : {27, int('\r')}) prompt.console.PushKey(key);
  answer = ReadLine(prompt.s);
  EXPECT_EQ(answer.text, "\x1B");
  EXPECT_FALSE(prompt.s.run.SessionEnding);
}

TEST(ReadLine, CarrierLossEndsTheSessionSilently) {
  DoorFixture f;
  f.link.carrier = false;
  // The waiting text must be neither echoed nor answered. Both directions of the port are purged
  // and no farewell is sent.
  f.link.Type("abc");
  ReadLine(f.s);
  EXPECT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(f.link.sent, "");
  EXPECT_EQ(f.link.log, "purge-in;purge-out;");
  EXPECT_LT(f.clock.waited_ms(), 1000);
}

TEST(ReadLine, NothingIsReadOnceTheSessionIsEnding) {
  Answer answer;
  DoorFixture f;
  f.s.run.SessionEnding = true;
  f.console.PushKey('x');
  answer = ReadLine(f.s, {.quiet = true});
  EXPECT_EQ(answer.text, "");
  EXPECT_EQ(f.console.polls, 0);
}

TEST(ReadLine, TimeLimitOnlyForARemoteCallerOutsideChat) {
  Answer answer;
  struct Case {
    bool local;
    int chat_state;
    bool enforced;
  };
  const Case cases[] = {{false, 0, true}, {true, 0, false}, {false, -1, false}, {false, 1, false}};
  // With 0 minutes allowed, the limit is already passed at the first check. The enforced case
  // therefore answers "\r" and never takes the queued k, while a local session or a non-zero
  // ChatState reads it normally.
  for (const Case& c : cases) {
    DoorFixture f;
    f.s.caller.MinutesAllowed = 0;
    f.s.term.LocalMode = c.local;
    f.s.run.ChatState = c.chat_state;
    for (int key : {'k', '\r'}) f.console.PushKey(key);
    answer = ReadLine(f.s);
    EXPECT_EQ(f.s.run.SessionEnding, c.enforced) << c.local << c.chat_state;
    EXPECT_EQ(answer.text, c.enforced ? "\r" : "k");
    EXPECT_EQ(f.link.sent.find("daily time limit") != std::string::npos, c.enforced);
  }
}

TEST(ReadLine, TypeAhead) {
  Answer answer;
  DoorFixture cr;
  cr.s.input.TypeAhead = "\r";
  // A lone CR in TypeAhead is an answer in itself: it is returned without polling the keyboard,
  // and the cursor goes up one row to column 1.
  cr.console.screen().MoveCursor(5, 9);
  answer = ReadLine(cr.s);
  EXPECT_EQ(answer.text, "\r");
  EXPECT_EQ(cr.s.input.TypeAhead, "");
  EXPECT_EQ(cr.console.screen().row(), 4);
  EXPECT_EQ(cr.console.screen().col(), 1);
  EXPECT_EQ(cr.console.polls, 0);

  DoorFixture word;
  word.s.input.TypeAhead = "abc";
  for (int key : {'d', '\r'}) word.console.PushKey(key);
  answer = ReadLine(word.s);
  EXPECT_EQ(answer.text, "abcd");
  EXPECT_EQ(word.s.input.TypeAhead, "");
}

TEST(ReadLine, F10ChatsAndThePromptGetsAnEmptyAnswer) {
  Answer answer;
  DoorFixture f;
  f.console.PushKey(platform::kKeyF10);
  f.console.PushKey(27);  // the sysop ends the chat
  answer = ReadLine(f.s, {.hot_key = true, .valid_keys = "YN"});
  EXPECT_EQ(answer.text, "");
  // Code that asks with hot_key must be ready for an empty answer outside valid_keys after a chat.
  // The key is 0 here, whereas a plain Enter on an empty answer gives -1.
  EXPECT_EQ(answer.key, 0);
  EXPECT_EQ(f.s.run.ChatState, 0);
  EXPECT_FALSE(f.s.term.ChatMode);
  EXPECT_NE(f.link.sent.find(" is here!"), std::string::npos);
}

}  // namespace
}  // namespace satchel
