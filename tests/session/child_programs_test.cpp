// Child programs: the interpreter behind RunChild, the swap runner's
// results, the console handed over and taken back, and the sysop's shell.
#include "session/child_programs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <span>

#include "platform/error_log.h"
#include "session/spine_fixture.h"

namespace satchel {
namespace {

using testing::DoorFixture;
using testing::ScratchDir;

// A console that is not headless but has no terminal: children get
// /dev/null, and the loans of the terminal can be counted.
class LendingConsole : public platform::LocalConsole {
 public:
  // Counters rather than flags, so a test can tell one loan of the terminal from two and see that
  // each loan was paired with a return.
  int suspended = 0, resumed = 0;
  void Suspend() override { ++suspended; }
  void Resume() override { ++resumed; }
  bool headless() const override { return false; }
};

// The session is built from the clock, link and console, so these are declared before it: members
// are made in declaration order and destroyed in reverse. Tests change the session's fields after
// construction and before the call they check.
struct ChildFixture {
  platform::FakeClock clock;
  serial::FakeLink link;
  LendingConsole console;
  Session s{clock, link, console};
  ScratchDir dir;
  ChildFixture() {
    s.run.HomeDirectory = dir.path();  // the error log's directory
    s.config.SysopName = "DEMO SYSOP";
    s.caller.FirstName = "JOHN";
    // Local mode is only the starting point; tests that look at what reaches the caller's line
    // switch it off first.
    s.term.LocalMode = true;
  }
};

// Does the same COPY with swapping off and on. Each round gets a new fixture, so the loan counts
// start from zero and must be exactly one every time.
TEST(RunChild, RunsTheCommandThroughTheInterpreterWithTheConsoleLent) {
  for (bool swapping : {false, true}) {
    ChildFixture f;
    f.s.config.UseSwapping = swapping;
    f.s.run.ComSpec = "/nonexistent/command.com";  // never started for "/C" lines
    std::string src = f.dir.Write("a.txt", "packet bytes");
    std::string dst = f.dir / "b.txt";
    EXPECT_EQ(RunChild(f.s, "COPY " + src + " " + dst), 0) << swapping;
    EXPECT_EQ(testing::ReadFile(dst), "packet bytes") << swapping;
    EXPECT_EQ(f.console.suspended, 1);
    EXPECT_EQ(f.console.resumed, 1);
  }
}

// Local mode is off and the child is routed to the caller's line, so a report sent the wrong way
// would show up in the link's sent text.
TEST(RunChild, ReportsOfTheInterpreterGoToTheLocalScreenOnly) {
  ChildFixture f;
  f.s.term.LocalMode = false;
  int status = RunChild(f.s, "no-such-program-satchel-test", ChildRouting::CallerLine);
  EXPECT_NE(status, 0);
  EXPECT_NE(f.console.screen().Dump().find("Bad command or file name"), std::string::npos);
  EXPECT_EQ(f.link.sent, "");
  // Only the balance matters here: however often the terminal was lent, it must have been taken
  // back as often.
  EXPECT_EQ(f.console.suspended, f.console.resumed);
}

// Every failure of a child's run is one line in the error log, naming what
// was run or entered and why it failed, and the same on the local screen.
TEST(RunChild, EachFailureIsLoggedAndShownOnceWithItsCause) {
  // The line column holds just the cause. The time stamp comes from ErrorLogLine with the
  // fixture's clock, and the test adds the CR LF itself.
  const struct {
    const char* command;
    ChildRouting routing;
    const char* line;  // empty: nothing is logged
  } cases[] = {
      {"zs -q", ChildRouting::CallerLine,
       "running zs: no built-in, batch file or program of that name on PATH (No such file or directory)"},
      {"/bin/false", ChildRouting::Console, "running /bin/false: exit status 1"},
      {"/bin/sh -c \"kill -9 $$\"", ChildRouting::Console, "running /bin/sh: ended by signal 9 (Killed)"},
      {"CD /nonexistent/satchel-work", ChildRouting::Console,
       "CD /nonexistent/satchel-work: No such file or directory"},
      {"true", ChildRouting::Console, ""},
      // A transfer batch's Scroll lines name a DOS program no Linux node has.
      {"Scroll", ChildRouting::CallerLine, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ChildFixture f;
    f.s.term.LocalMode = false;
    // The exit status is ignored on purpose; these cases are about the log and the screen.
    RunChild(f.s, c.command, c.routing);
    const std::string log = f.dir.Read("SATCHEL.ERR");
    if (std::string(c.line).empty()) {
      EXPECT_EQ(log, "");
      continue;
    }
    // The whole log is compared, not searched, so a second line for the same failure would be
    // caught as well.
    EXPECT_EQ(log, platform::ErrorLogLine(f.clock, c.line) + "\r\n");
    // Only the first 70 characters are looked for: nine of "satchel: " and 61 of the cause. The
    // longest causes do not fit in a row of 80 columns, so the full text could not be found in one
    // piece.
    EXPECT_NE(f.console.screen().Dump().find(("satchel: " + std::string(c.line)).substr(0, 70)), std::string::npos)
        << f.console.screen().Dump();
    EXPECT_EQ(f.link.sent, "");
  }
}

// A console whose terminal is a pipe the test reads.
class PipeConsole : public LendingConsole {
 public:
  // If the pipe cannot be made, both ends stay -1 and the destructor has nothing to close. The
  // read end is non-blocking because this object keeps the write end open: a blocking read of an
  // empty pipe would never see an end of file and would hang the test.
  PipeConsole() {
    if (::pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
    if (ends_[0] >= 0) ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~PipeConsole() override {
    for (int fd : ends_)
      if (fd >= 0) ::close(fd);
  }
  // Hands out the write end, so whatever is written to the "terminal" waits in the pipe until
  // Drawn fetches it.
  int TerminalDescriptor() const override { return ends_[1]; }
  // Empties the pipe and returns what was in it, so a second call gives only what was written
  // since. The loop ends when read returns -1 on the drained pipe.
  std::string Drawn() const {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int ends_[2] = {-1, -1};
};

// What a child prints may carry a caller's bytes (an unpacker's warning
// naming a member): it reaches the error log, its controls blanked, and
// never the sysop's terminal.
TEST(RunChild, WhatAChildPrintsGoesToTheErrorLogNotTheTerminal) {
  for (ChildRouting routing : {ChildRouting::Console, ChildRouting::CallerLine}) {
    SCOPED_TRACE(routing == ChildRouting::Console ? "console" : "caller's line");
    platform::FakeClock clock;
    serial::FakeLink link;
    PipeConsole console;
    Session s{clock, link, console};
    ScratchDir dir;
    s.run.HomeDirectory = dir.path();
    // The doubled backslashes leave the escapes for the shell's printf. It writes ESC [2J, which
    // clears a screen, then the bytes C2 9B, the UTF-8 form of a one-character control introducer,
    // and then a form feed. The warning goes to stderr and the second line to stdout.
    const std::string script = dir.Write(
        "warn.sh", "#!/bin/sh\nprintf 'warning: \\033[2J\\302\\233\\fname\\r\\n' >&2\nprintf 'to stdout\\n'\n");
    // The script is run by its path, so it needs the execute bit.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

    EXPECT_EQ(RunChild(s, script, routing), 0);

    EXPECT_EQ(console.Drawn(), "");
    const std::string log = testing::ReadFile(dir / "SATCHEL.ERR");
    // ESC turns into one blank, which together with the blank after the colon makes two before
    // "[2J". The pair C2 9B becomes one blank and the form feed another, which makes the two
    // before "name".
    EXPECT_NE(log.find(script + ": warning:  [2J  name"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1B'), std::string::npos) << log;
    EXPECT_EQ(log.find('\f'), std::string::npos) << log;
    // Both sides are truth values: stdout must be in the log for the console routing and must be
    // absent from it for the caller's line.
    EXPECT_EQ(log.find("to stdout") != std::string::npos, routing == ChildRouting::Console) << log;
  }
}

// Ten seconds pass each time the door looks at the clock.
class TickingClock final : public platform::Clock {
 public:
  // Now is the one call that moves time by itself. Three minutes are 180 seconds, so 18 looks at
  // the time of day use them up, while the other calls leave the inner clock's own pace alone.
  platform::TimeOfDay Now() override {
    inner_.Advance(10000);
    return inner_.Now();
  }
  platform::CalendarDate Today() override { return inner_.Today(); }
  long long Milliseconds() override { return inner_.Milliseconds(); }
  void WaitSeconds(int seconds) override { inner_.WaitSeconds(seconds); }
  bool WaitForInput(std::span<const int> fds, int max_ms) override { return inner_.WaitForInput(fds, max_ms); }

 private:
  platform::FakeClock inner_;
};

// A transfer ends when the caller's time does; other children run on.
TEST(RunChild, ATransferEndsWhenTheCallersTimeRunsOut) {
  for (ChildRouting routing : {ChildRouting::CallerLine, ChildRouting::Console}) {
    const bool transfer = routing == ChildRouting::CallerLine;
    SCOPED_TRACE(transfer ? "transfer" : "archiver");
    TickingClock clock;
    serial::FakeLink link;
    LendingConsole console;
    Session s{clock, link, console};
    ScratchDir home;
    s.run.HomeDirectory = home.path();
    s.term.LocalMode = false;
    // Three minutes allowed and none used before give the caller 180 seconds from the door's start
    // time.
    s.caller.MinutesAllowed = 3;
    s.caller.MinutesBefore = 0;
    s.time.DoorStartTime = "12:00:00";
    // Real time is measured here, because the session's clock is a fake one that runs far ahead of
    // it.
    const auto start = std::chrono::steady_clock::now();
    // The transfer would sleep for 30 seconds, so ending in under 10 proves it was stopped. The
    // archiver's one second is long enough for the fake time to run out, yet it must finish by
    // itself.
    const int status = RunChild(s, transfer ? "sleep 30" : "sleep 1", routing);
    const auto took = std::chrono::steady_clock::now() - start;
    if (transfer) {
      // A child ended by a signal reports 128 plus the signal number, as shells do: 128 + 15 = 143
      // for SIGTERM.
      EXPECT_EQ(status, 128 + SIGTERM);
      EXPECT_LT(took, std::chrono::seconds(10));
    } else {
      EXPECT_EQ(status, 0);
    }
  }
}

// The returned result and the exit code are separate answers: 2 for an empty program name, 3 for a
// program that cannot be started, 0 for one that ran, whatever its own exit code was.
TEST(SwapRunner, KeepsItsResults) {
  ChildFixture f;
  // No program of this name needs to exist. A program equal to ComSpec is taken for the
  // interpreter, whose "/C" lines run inside the door.
  f.s.run.ComSpec = "COMSPEC";
  std::string marker = f.dir / "ran";
  struct Case {
    std::string program, tail;
    int result, exit_code;
  } cases[] = {
      {"", "/C anything", 2, 255},
      {"/nonexistent/pkzip", "-a x.zip", 3, -1},
      {"/bin/sh", "-c \"exit 3\"", 0, 3},
      {"COMSPEC", "/C COPY " + f.dir.Write("src", "s") + " " + marker, 0, 0},
  };
  for (const Case& c : cases) {
    int exit_code = 0;
    // The swap file name ends in a NUL byte, added as a character because a string literal would
    // stop at it.
    EXPECT_EQ(SwapRunner(f.s, c.program, c.tail, exit_code, std::string("C:\\SWAP.FIL") + '\0'), c.result)
        << c.program << " " << c.tail;
    // An exit code of -1 in the table means that it is not checked.
    if (c.exit_code >= 0) {
      EXPECT_EQ(exit_code, c.exit_code) << c.program;
    }
  }
  // The marker is the destination of the COPY in the last case, so it shows that the command was
  // carried out and not merely reported as a success.
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("C:\\SWAP.FIL"));
}

TEST(SwapRunner, TailsAreCutTo127ButInterpreterLinesRunWhole) {
  ChildFixture f;
  f.s.run.ComSpec = "COMSPEC";
  std::string args = f.dir / "args";
  // The script writes its arguments without a newline, so the size of the file is the length of
  // the tail that arrived.
  std::string script = f.dir.Write("count.sh", "#!/bin/sh\nprintf '%s' \"$*\" > '" + args + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::string long_tail(200, 'a');
  int exit_code = 0;
  EXPECT_EQ(SwapRunner(f.s, script, long_tail, exit_code, ""), 0);
  EXPECT_EQ(testing::ReadFile(args).size(), 127u);

  // A long COPY through the interpreter still names the whole destination.
  std::string deep = f.dir / std::string(120, 'd');
  // "/C COPY " and the 120 letters of the directory's name already make 128 characters, one more
  // than a cut tail could hold, before the source and the rest of the path are counted.
  std::filesystem::create_directory(deep);
  std::string src = f.dir.Write("s.txt", "whole");
  EXPECT_EQ(SwapRunner(f.s, "COMSPEC", "/C COPY " + src + " " + deep + "/copied.txt", exit_code, ""), 0);
  EXPECT_EQ(testing::ReadFile(deep + "/copied.txt"), "whole");
}

TEST(SysopShell, RunsTheShellAndPutsTheScreenBack) {
  ChildFixture f;
  std::string marker = f.dir / "shell-ran";
  std::string shell = f.dir.Write("shell.sh", "#!/bin/sh\necho ok > '" + marker + "'\n");
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  f.s.run.ComSpec = shell;
  platform::Screen& screen = f.console.screen();
  screen.MoveCursor(10, 1);
  screen.WriteText("what the sysop saw");
  const auto before = screen.SaveCells();

  SysopShell(f.s);

  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(f.console.suspended, 1);
  EXPECT_EQ(f.console.resumed, 1);
  std::string dump = screen.Dump();
  EXPECT_NE(dump.find("what the sysop saw"), std::string::npos);
  EXPECT_NE(dump.find("Thanks for waiting, JOHN"), std::string::npos);
  // Everything but the thanks is as it was before the shell.
  auto after = screen.SaveCells();
  // Ten rows of 80 cells, 800 in all, take in row 10 with the sysop's text. The thanks are written
  // below that, outside the comparison.
  EXPECT_EQ(std::vector<platform::Cell>(after.begin(), after.begin() + 10 * 80),
            std::vector<platform::Cell>(before.begin(), before.begin() + 10 * 80));
}

TEST(SysopShell, CallerIsToldWhereTheSysopWent) {
  ChildFixture f;
  f.s.term.LocalMode = false;
  f.s.run.ComSpec = "/bin/true";
  SysopShell(f.s);
  // All that was sent is compared, so the notice, the thanks and their order are fixed, down to
  // the extra CR before the last line end.
  EXPECT_EQ(f.link.sent, "\r\nDEMO SYSOP has exited to dos.\r\n\r\nThanks for waiting, JOHN\r\r\n");
}

// Clearing with attribute 0x1F and moving the cursor spoil text, colours and position, so each
// must come back from the saved copy.
TEST(SaveLocalScreen, RestoresCellsAndCursor) {
  DoorFixture f;
  platform::Screen& screen = f.console.screen();
  screen.MoveCursor(4, 9);
  screen.WriteText("keep");
  SavedScreen saved = SaveLocalScreen(f.s);
  screen.ClearRows(1, 25, 0x1F);
  screen.MoveCursor(20, 1);
  RestoreLocalScreen(f.s, saved);
  EXPECT_EQ(screen.row(), 4);
  // Four letters written from column 9 leave the cursor at column 13. Columns count from 1, so the
  // text starts at index 8 of the row.
  EXPECT_EQ(screen.col(), 13);
  EXPECT_EQ(screen.RowText(4).substr(8, 4), "keep");
  EXPECT_EQ(screen.At(1, 1).attr, 0x07);
}

}  // namespace
}  // namespace satchel
