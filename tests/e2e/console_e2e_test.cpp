// The sysop's console for real: the door draws on a tmux pane's terminal
// while the caller is on a pty; the status rows are read back from tmux and
// F7 typed into the pane logs the caller off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "e2e/caller_screen.h"
#include "e2e/door_session.h"
#include "e2e/download_session.h"
#include "e2e/upload_session.h"
#include "support/scratch_dir.h"

namespace satchel::e2e {
namespace {

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxPane {
 public:
  TmuxPane() : socket_("satchel-spine-" + std::to_string(::getpid())) {}
  ~TmuxPane() { RunCommand(Tmux("kill-server") + " 2>/dev/null"); }
  std::string Tmux(const std::string& args) const { return "tmux -u -L " + socket_ + " -f /dev/null " + args; }
  // The pane runs command (a shell command line without single quotes).
  bool Start(const std::string& command = "sleep 1000") const {
    return std::system(Tmux("new-session -d -x 80 -y 25 '" + command + "'").c_str()) == 0;
  }
  std::string Query(const std::string& format) const {
    std::string out = RunCommand(Tmux("display -p '" + format + "'"));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  std::string TerminalType() const {
    std::string out = RunCommand(Tmux("show -gv default-terminal"));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out.empty() ? "screen" : out;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::string text = RunCommand(Tmux("capture-pane -p")), row;
    for (char c : text) {
      if (c == '\n') {
        rows.push_back(row);
        row.clear();
      } else {
        row += c;
      }
    }
    return rows;
  }
  void SendKeys(const std::string& keys) const { RunCommand(Tmux("send-keys " + keys)); }

 private:
  std::string socket_;
};

// The text of a captured row from a 1-based column on, counting characters
// rather than UTF-8 bytes (the pane shows CP437 as Unicode).
std::string FromColumn(const std::string& row, int col) {
  int seen = 1;
  for (std::size_t i = 0; i < row.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80;
    if (continuation) continue;
    if (seen == col) return row.substr(i);
    ++seen;
  }
  return "";
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The door for a caller, with the sysop's console in a tmux pane.
struct ConsoleSession {
  SampleNode node;
  TmuxPane pane;
  PtyCaller caller;

  // True once the caller has the command prompt.
  bool Start(std::vector<std::string> extra_env = {}) {
    if (!node.ok() || !pane.Start()) return false;
    const std::string tty = pane.Query("#{pane_tty}");
    extra_env.push_back("SATCHEL_CONSOLE=" + tty);
    extra_env.push_back("TERM=" + pane.TerminalType());
    return !tty.empty() && node.StartDoor(caller, extra_env) &&
           caller.Expect(" Command? ");
  }
};

TEST(ConsoleE2e, StatusRowsOnTheSysopTerminalAndF7LogsOff) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ConsoleSession c;
  ASSERT_TRUE(c.Start()) << c.caller.output();

  std::vector<std::string> rows;
  ASSERT_TRUE(Eventually([&] {
    rows = c.pane.Rows();
    if (rows.size() < 25 || rows[24].find("[Esc]=Chat OFF") == std::string::npos) return false;
    for (int r = 0; r < 23; ++r)
      if (rows[r].find("Command?") != std::string::npos) return true;
    return false;
  })) << RunCommand(c.pane.Tmux("capture-pane -p")) << c.caller.output();

  const std::string& status = rows[23];
  EXPECT_TRUE(StartsWith(FromColumn(status, 1), " JOHN SAMPLE ")) << status;
  EXPECT_TRUE(StartsWith(FromColumn(status, 32), "Satchel v1.0ß16")) << status;
  EXPECT_TRUE(StartsWith(FromColumn(status, 60), "(14400) ")) << status;
  // The logon time PCBOARD.SYS gives (bytes 57-61).
  EXPECT_TRUE(StartsWith(FromColumn(status, 68), ReadFile(c.node.DoorInfo()).substr(56, 5) + " ")) << status;
  EXPECT_EQ(FromColumn(status, 76).substr(0, 1), ":") << status;
  const std::string& keys = rows[24];
  EXPECT_TRUE(StartsWith(FromColumn(keys, 2), "[F7]=Immediate Logoff")) << keys;
  EXPECT_TRUE(StartsWith(FromColumn(keys, 27), "[F8]=Return to BBS")) << keys;
  EXPECT_TRUE(StartsWith(FromColumn(keys, 49), "[F10]=Chat ON")) << keys;
  EXPECT_TRUE(StartsWith(FromColumn(keys, 65), "[Esc]=Chat OFF")) << keys;

  c.pane.SendKeys("F7");
  EXPECT_EQ(c.caller.WaitExit(), 0);
  std::string log = ReadFile(c.node.CallerLog());
  EXPECT_NE(log.find("JOHN SAMPLE Off Abnormally"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(c.node.DoorInfo()).size(), 141u);
  EXPECT_EQ(c.caller.output().find("thanks for using"), std::string::npos);
}

// The door waits on the caller's line and the sysop's keyboard in its own
// thread alone, and still hears both: the caller's key, then F7.
TEST(ConsoleE2e, BothKeyboardsAreHeardWithoutAThreadOfTheDoorsOwn) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ConsoleSession c;
  ASSERT_TRUE(c.Start()) << c.caller.output();
  EXPECT_EQ(MostThreadsOver(c.caller.pid(), 500ms), 1u);
  ASSERT_TRUE(c.caller.Send("?"));
  ASSERT_TRUE(c.caller.Expect("?")) << c.caller.output();
  EXPECT_EQ(MostThreadsOver(c.caller.pid(), 300ms), 1u);
  c.pane.SendKeys("F7");
  EXPECT_EQ(c.caller.WaitExit(), 0);
  EXPECT_NE(ReadFile(c.node.CallerLog()).find("JOHN SAMPLE Off Abnormally"), std::string::npos);
}

// Keys the door has no use for still tell it the sysop is there: arrows,
// F1 and Page Down typed on the console move the keyboard deadline, so the
// 40-second warning, due 140 seconds after the prompt, does not come.
TEST(ConsoleE2e, KeysWithoutAFunctionOnTheConsoleKeepTheSessionAlive) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // A 9-second keyboard timeout warns 2 seconds before it ends.
  ConsoleSession c;
  ASSERT_TRUE(c.Start({"SATCHEL_KEYBOARD_TIMEOUT=9"})) << c.caller.output();
  const auto prompt = std::chrono::steady_clock::now();
  ASSERT_TRUE(Eventually([&] { return c.pane.Rows().size() >= 25 && c.pane.Rows()[24].find("[F7]") != std::string::npos; }));

  c.caller.ReadFor(std::chrono::duration_cast<std::chrono::milliseconds>(prompt + 3500ms - std::chrono::steady_clock::now()));
  c.pane.SendKeys("Up F1 NPage Left");
  // Without the keys the warning comes by 7 s; with them not before 9.5 s.
  c.caller.ReadFor(std::chrono::duration_cast<std::chrono::milliseconds>(prompt + 8500ms - std::chrono::steady_clock::now()));
  EXPECT_EQ(c.caller.output().find("Kbd timeout"), std::string::npos) << c.caller.output();
  EXPECT_EQ(c.caller.output().find("Keyboard timeout!"), std::string::npos) << c.caller.output();
  EXPECT_EQ(c.caller.output().find("\x1B[A"), std::string::npos) << "the sysop's keys are not the caller's";

  ASSERT_TRUE(c.caller.Send("G\r"));
  EXPECT_EQ(c.caller.WaitExit(), 0);
  EXPECT_NE(ReadFile(c.node.CallerLog()).find("JOHN SAMPLE Off Normally"), std::string::npos);
}

// A menu that clears the screen, erases below and moves the cursor to the
// bottom rows: the caller gets it as written, the sysop keeps the status
// lines.
TEST(ConsoleE2e, ADisplayFileCannotEraseTheStatusLines) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
  const std::string menu =
      "\x1B[2JCLEARED FIRST\r\n"
      "\x1B[25;1HWRITTEN LOW\r\n"
      "\x1B[10;1H\x1B[JERASED BELOW\r\n"
      "\x1B[99B\x1B[1;44mMOVED DOWN\r\n";
  for (const auto& e : std::filesystem::directory_iterator(node.DoorDir())) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "satchel.men" || name == "satchelg.men") std::ofstream(e.path(), std::ios::binary) << menu;
  }
  PtyCaller caller;
  ASSERT_TRUE(node.StartDoor(caller));
  ASSERT_TRUE(caller.Expect(" Command? ")) << caller.output();
  EXPECT_NE(caller.output().find(menu), std::string::npos) << caller.output();
  ASSERT_TRUE(caller.Send("G\r"));
  EXPECT_EQ(caller.WaitExit(), 0);

  std::vector<std::string> rows;
  std::string row;
  for (char c : ReadFile(node.ScreenDump())) {
    if (c == '\n') {
      rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  ASSERT_EQ(rows.size(), 25u) << ReadFile(node.ScreenDump());
  EXPECT_TRUE(StartsWith(FromColumn(rows[23], 1), " JOHN SAMPLE ")) << rows[23];
  EXPECT_TRUE(StartsWith(FromColumn(rows[23], 32), "Satchel v1.0ß16")) << rows[23];
  EXPECT_TRUE(StartsWith(FromColumn(rows[24], 2), "[F7]=Immediate Logoff")) << rows[24];
  EXPECT_TRUE(StartsWith(FromColumn(rows[24], 65), "[Esc]=Chat OFF")) << rows[24];
}

// Every row of the pane, trailing blanks removed, joined by one blank.
std::string JoinedRows(const std::vector<std::string>& rows) { return CallerScreen::JoinedLines(rows); }

// A caller pastes 200 characters into a chat the sysop opened with F10: the
// word wrap breaks them into lines, and every word is on both screens.
TEST(ConsoleE2e, AChatPasteOf200CharactersArrivesWholeOnBothScreens) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ConsoleSession c;
  ASSERT_TRUE(c.Start()) << c.caller.output();
  c.pane.SendKeys("F10");
  ASSERT_TRUE(c.caller.Expect(" is here!")) << c.caller.output();
  std::string paste;
  for (int i = 1; paste.size() < 200; ++i) paste += (i > 1 ? " word" : "word") + std::to_string(100 + i);
  paste.resize(200);
  while (paste.back() == ' ') paste.pop_back();
  c.caller.TakeOutput();
  ASSERT_TRUE(c.caller.Send(paste));
  // The last word stays on the line being typed until the next key.
  const std::string whole = paste.substr(0, paste.rfind(' '));
  EXPECT_TRUE(Eventually([&] {
    c.caller.ReadFor(std::chrono::milliseconds(50));
    return CallerScreen(c.caller.output()).Joined().find(whole) != std::string::npos;
  })) << CallerScreen(c.caller.output()).Joined();
  EXPECT_TRUE(Eventually([&] { return JoinedRows(c.pane.Rows()).find(whole) != std::string::npos; }))
      << RunCommand(c.pane.Tmux("capture-pane -p"));
  const CallerScreen screen(c.caller.output());
  EXPECT_LE(screen.Widest(), 79u) << screen.WidestLine();

  c.pane.SendKeys("Escape");
  ASSERT_TRUE(c.caller.Expect(" Command? ")) << c.caller.output();
  ASSERT_TRUE(c.caller.Send("G\r"));
  EXPECT_EQ(c.caller.WaitExit(), 0);
}

// The command satchel-mkbbs --local prints, run as printed in a terminal:
// the sysop has the door's screen and keyboard at once, and G logs off.
TEST(ConsoleE2e, TheLocalStartCommandThatMkbbsPrintsGivesTheSysopASessionAtOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  testing::ScratchDir dir("satchel-local");
  const std::string root = dir / "node";
  const std::string printed = RunCommand(std::string(SATCHEL_MKBBS) + " --local '" + root + "'");
  const std::size_t cd = printed.find("cd ");
  ASSERT_NE(cd, std::string::npos) << printed;
  const std::string command = printed.substr(cd, printed.find('\n', cd) - cd);
  EXPECT_NE(command.find("SATCHEL_CONSOLE=/dev/tty"), std::string::npos) << command;
  const std::string status = dir / "status";
  std::ofstream(dir / "start.sh") << "PATH='" << SATCHEL_BUILD_DIR << "':$PATH\n"
                                  << command << "\necho $? >'" << status << "'\nsleep 30\n";
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("sh " + dir / "start.sh"));
  ASSERT_TRUE(Eventually([&] { return JoinedRows(pane.Rows()).find("Command?") != std::string::npos; }))
      << RunCommand(pane.Tmux("capture-pane -p"));
  pane.SendKeys("G Enter");
  ASSERT_TRUE(Eventually([&] { return !ReadFile(status).empty(); })) << RunCommand(pane.Tmux("capture-pane -p"));
  EXPECT_EQ(ReadFile(status), "0\n");
}

// A failure while the caller is on is named to the sysop on the console
// and in the error log, with its cause: a typo in the protocol list, and a
// work directory that cannot be entered (a file where it should be). The
// caller reads the door's usual words.
TEST(ConsoleE2e, AFailureWhileTheCallerIsOnIsLoggedAndShownWithItsCause) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* name;
    bool typo;  // else the work directory
    std::string logged, caller_reads;
  } cases[] = {
      {"protocol typo", true,
       "running zs: no built-in, batch file or program of that name on PATH (No such file or directory)",
       "Re-send file (N, y)? "},
      {"work directory", false, "writing C:\\BBS\\NODE1\\WORK\\CONTROL.DAT (", "The packet could not be written; "
                                                                               "nothing was sent."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ConsoleSession c;
    if (k.typo) {
      const std::string list = c.node.DoorDir() + "/PROTOCOL.LST";
      std::string text = ReadFile(list);
      const std::size_t at = text.find("\r\nsz -q\r\n");
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at + 2, 2, "zs");
      std::ofstream(list, std::ios::binary | std::ios::trunc) << text;
    }
    ASSERT_TRUE(c.Start()) << c.caller.output();
    const std::string work = c.node.NodeDir() + "/WORK";
    if (!k.typo) {
      std::filesystem::remove_all(work);
      std::ofstream(work) << "not a directory";
    }
    ASSERT_TRUE(c.caller.Send("D\r"));
    if (k.typo) {
      ASSERT_TRUE(c.caller.Expect("Do you want to download this packet? ")) << c.caller.output();
      ASSERT_TRUE(c.caller.Send("Y\r"));
      ASSERT_TRUE(c.caller.Expect("(ENTER)=being transfer? ")) << c.caller.output();
      ASSERT_TRUE(c.caller.Send("\r"));
    }
    ASSERT_TRUE(c.caller.Expect(k.caller_reads)) << c.caller.output();
    EXPECT_EQ(c.caller.output().find("satchel: "), std::string::npos) << "the sysop's line reached the caller";
    EXPECT_EQ(c.caller.output().find("disk full"), std::string::npos) << c.caller.output();

    const std::string shown = "satchel: " + k.logged.substr(0, 60);
    std::string screen;
    EXPECT_TRUE(Eventually([&] {
      screen = RunCommand(c.pane.Tmux("capture-pane -p"));
      return screen.find(shown) != std::string::npos;
    })) << shown << "\n" << screen;
    const std::string log = ReadFile(c.node.DoorDir() + "/SATCHEL.ERR");
    EXPECT_NE(log.find(" " + k.logged), std::string::npos) << log;
    if (!k.typo) {
      EXPECT_NE(log.find(" (" + work + "/CONTROL.DAT): Not a directory\r\n"), std::string::npos) << log;
    }
    c.pane.SendKeys("F7");
    EXPECT_EQ(c.caller.WaitExit(), 0);
  }
}

// Subjects a caller wrote with a form feed, a carriage return and a clear-
// screen sequence: the sysop's screen shows them as the PC's symbols, and
// the table's heading and earlier lines stay; the caller's copy is as sent.
TEST(ConsoleE2e, ControlCharactersInRepliesAreShownOnTheSysopsScreenNotActedOn) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ConsoleSession c;
  ASSERT_TRUE(c.Start()) << c.caller.output();
  const std::vector<testing::Reply> replies = {
      ReplyTo(kRegisteredConf, "ALL", "Before the feed", {"First."}),
      ReplyTo(kRegisteredConf, "ALL", "Form\ffeed", {"Second."}),
      ReplyTo(kRegisteredConf, "ALL", "Car\rriage", {"Third."}),
      ReplyTo(kRegisteredConf, "ALL", "\x1B[2JCleared", {"Fourth."}),
  };
  CallerDir dir;
  const std::string packet = ReplyPacket(dir.path(), replies);
  ASSERT_FALSE(packet.empty());
  c.caller.TakeOutput();
  ASSERT_TRUE(c.caller.Send("U\r") && c.caller.Expect(kStartSending)) << c.caller.output();
  ASSERT_EQ(c.caller.RunOnCallerSide({"sz", "-q", packet}, ""), 0);
  ASSERT_TRUE(c.caller.Expect(kEnterPrompt, kImportDone)) << c.caller.output();
  EXPECT_NE(Plain(c.caller.output()).find(Row("Registered", replies[1])), std::string::npos)
      << "the caller's copy as sent";

  auto holds = [](const std::vector<std::string>& rows, const std::string& text) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  std::vector<std::string> rows;
  EXPECT_TRUE(Eventually([&] {
    rows = c.pane.Rows();
    return holds(rows, "A total of 4 messages");
  })) << RunCommand(c.pane.Tmux("capture-pane -p"));
  for (const char* text : {"Conference                 To                         Subject", "Before the feed",
                           "Form\u2640feed", "Car\u266Ariage", "\u2190[2JCleared", "A total of 4 messages"})
    EXPECT_TRUE(holds(rows, text)) << text << "\n" << RunCommand(c.pane.Tmux("capture-pane -p"));
  EXPECT_TRUE(c.caller.AnswerEnter(kPromptText) && c.caller.Send("G\r"));
  EXPECT_EQ(c.caller.WaitExit(), 0);
}

}  // namespace
}  // namespace satchel::e2e
