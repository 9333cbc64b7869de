// The door's command interpreter: words, built-ins, batch files, programs
// on PATH, and arguments that reach programs literally.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/command_interpreter.h"
#include "platform/command_words.h"
#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace satchel::platform {
namespace {

using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::ScratchDir;

// A context whose reports are collected, with stdout into a file when given.
struct Recorder {
  // Reports in the order they came. Tests compare the whole vector, so an extra or repeated
  // message fails them as surely as a missing one.
  std::vector<std::string> reports;
  CommandContext ctx;
  // Stays -1 when no path is given; the context then has no stdout and ECHO text lands in reports
  // instead. With a path, ECHO text goes to the file and reports holds just the interpreter's own
  // messages.
  int out_fd = -1;
  explicit Recorder(const std::string& out_path = "") {
    if (!out_path.empty()) out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ctx.stdio.out = out_fd;
    // The callback captures this, so a Recorder must stay where it was built: a copy would still
    // report into the first object. emplace_back makes a string of its own from the view, which
    // need not outlive the call.
    ctx.report = [this](std::string_view t) { reports.emplace_back(t); };
  }
  // The Recorder owns the descriptor and the context merely borrows it, so a command must not run
  // on ctx after the Recorder is gone.
  ~Recorder() {
    if (out_fd >= 0) ::close(out_fd);
  }
};

// The marker keeps a file that does not exist apart from an empty one, and shows up readably in a
// failed comparison.
std::string Slurp(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

// Quotes group but are not kept, and they may start inside a word: a"b c"d becomes the one word ab
// cd. A quoted nothing still yields an empty word, and a quote left open runs to the end of the
// line.
TEST(SplitWords, BlanksSplitAndDoubleQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"COPY a.txt  DIR >NUL", {"COPY", "a.txt", "DIR", ">NUL"}},
      {"  \tsz -q\tC:\\WORK\\X.QWK  ", {"sz", "-q", "C:\\WORK\\X.QWK"}},
      {"CD \"C:\\My Doors\\qwk\"", {"CD", "C:\\My Doors\\qwk"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"echo \"\" x", {"echo", "", "x"}},
      {"unterminated \"quote here", {"unterminated", "quote here"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

// Names are matched without regard to case, so WORK finds the directory Work. A failed COPY shows
// in its status alone; the empty reports check holds it to that.
TEST(CommandInterpreter, CopyCopiesIntoADirectoryAndFailsQuietlyWhenTheSourceIsMissing) {
  ScratchDir dir;
  const std::string src = dir.Write("a.txt", "bulletin");
  dir.Write("b.txt", "second");
  dir.MakeDir("Work");
  // Access and modification time are both set far in the past, so a copy stamped with the present
  // time could not pass the check on st_mtime.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), old, 0), 0);
  ScopedCwd cwd(dir.path());
  Recorder rec;

  EXPECT_EQ(RunCommandLine("COPY a.txt WORK >NUL", rec.ctx), 0);
  EXPECT_EQ(Slurp(dir / "Work/a.txt"), "bulletin");
  struct stat st;
  ASSERT_EQ(::stat((dir / "Work/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);  // the date travels with the copy

  EXPECT_NE(RunCommandLine("COPY missing WORK >NUL", rec.ctx), 0);
  EXPECT_NE(RunCommandLine("copy \\nowhere\\*.* work", rec.ctx), 0);
  EXPECT_TRUE(rec.reports.empty());

  // B.TXT finds b.txt, and /b is taken as a switch, not as a file name. The target does not exist
  // yet, so its name is created in the case it was typed.
  EXPECT_EQ(RunCommandLine("copy /b B.TXT Work\\Renamed.TXT", rec.ctx), 0);
  EXPECT_EQ(Slurp(dir / "Work/Renamed.TXT"), "second");
  // The target directory already holds the name in another case than the source. Copying b.txt
  // must land in the existing B.TXT; otherwise two files would differ in case alone, and a later
  // lookup without regard to case could pick either.
  dir.Write("Work/B.TXT", "stale");
  EXPECT_EQ(RunCommandLine("COPY *.TXT work", rec.ctx), 0);
  EXPECT_EQ(Slurp(dir / "Work/B.TXT"), "second");  // replaced, not doubled
  EXPECT_FALSE(std::filesystem::exists(dir / "Work/b.txt"));
  EXPECT_EQ(Slurp(dir / "Work/a.txt"), "bulletin");
  // Several files cannot become one, and a file is never copied onto itself.
  EXPECT_NE(RunCommandLine("COPY *.txt single.txt", rec.ctx), 0);
  EXPECT_FALSE(FileExists(dir / "single.txt"));
  // The two names differ as text but lead to one file. Opening the target for writing would empty
  // the source before it was read, so the content is checked as well as the status.
  EXPECT_NE(RunCommandLine("COPY a.txt A.TXT", rec.ctx), 0);
  EXPECT_EQ(Slurp(src), "bulletin");
}

TEST(CommandInterpreter, BatchGoesOnPastUnknownProgramsAndReturnsTheLastStatus) {
  ScratchDir dir;
  Recorder rec;
  // The middle line is the one that runs. Its 0 is the result of the batch although an unknown
  // word follows it, and both unknown words are still reported.
  const std::string batch = dir.Write("ROZAVAD.BAT", "Scroll\r\ntrue\r\nSCROLL\r\n");
  EXPECT_EQ(RunBatchFile(batch, rec.ctx), 0);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"Bad command or file name",
                                                   "Bad command or file name"}));

  struct Case {
    const char* text;
    int want;  // 0, or -1 for any non-zero
  } cases[] = {
      {"true\r\nfalse\r\n", -1},
      {"false\r\ntrue\r\n", 0},
      {"false\r\nScroll\r\n", -1},  // an unknown word does not hide the failure
      {"Scroll\r\nSCROLL\r\n", -1},  // nothing ran at all
      {"@ECHO OFF\r\n\r\n  \r\nREM a comment\r\n@false\r\n", -1},
      {"@true\n\nREM\n", 0},
      {"false\r\nfalse\x1a" "true\r\n", -1},  // nothing after ^Z
  };
  for (const Case& c : cases) {
    dir.Write("T.BAT", c.text);
    // A new Recorder per case keeps the reports of these batches out of rec.
    Recorder quiet;
    const int got = RunBatchFile(dir / "T.BAT", quiet.ctx);
    if (c.want == 0) EXPECT_EQ(got, 0) << c.text;
    else EXPECT_NE(got, 0) << c.text;
  }
  // A batch file that does not exist gives 127, the same status as an unknown command word.
  EXPECT_EQ(RunBatchFile(dir / "NONE.BAT", rec.ctx), 127);
}

// The extension may be left out and the case may differ, both on PATH and in a full path. The
// status 1 comes from false, the last line of inner.bat, which shows that a batch hands its result
// back to the caller.
TEST(CommandInterpreter, ANameWithABatchFileOnThePathRunsIt) {
  ScratchDir dir;
  dir.Write("bin/inner.bat", "ECHO from inner\r\nfalse\r\n");
  dir.Write("bin/SELF.BAT", "SELF\r\n");
  dir.Write("tools/Tool.Bat", "ECHO from tool\r\n");
  // The / binds tighter than the +, so the scratch path is built first and the rest appended. The
  // system directories stay on PATH because the batch needs false.
  ScopedEnv path("PATH", dir / "bin" + ":/usr/bin:/bin");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  Recorder rec;
  for (const std::string line : {"INNER", "Inner.Bat", "inner"}) EXPECT_EQ(RunCommandLine(line, rec.ctx), 1) << line;
  // Paths the sysop writes: a drive path, a native one.
  EXPECT_EQ(RunCommandLine("C:\\TOOLS\\TOOL.BAT", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine(dir / "tools/Tool", rec.ctx), 0);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"from inner", "from inner", "from inner", "from tool",
                                                   "from tool"}));
  // A batch that calls itself ends instead of hanging.
  Recorder loop;
  // The outer SELF is entered and the SELF inside it is refused, hence one report and not a chain
  // of them.
  EXPECT_NE(RunCommandLine("self", loop.ctx), 0);
  EXPECT_EQ(loop.reports, (std::vector<std::string>{"Batch files nested too deeply"}));
}

// Lines that each call their own batch again: each is refused once, instead
// of running the batch the number of lines to the eighth times, and the last
// line still runs.
TEST(CommandInterpreter, ABatchAlreadyRunningIsNotEnteredAgain) {
  ScratchDir dir;
  std::string lines;
  // Even lines call the batch by its bare name through PATH, odd lines by its full path, so both
  // ways of reaching it are tried twice.
  for (int i = 0; i < 4; ++i) lines += (i % 2 ? dir / "LOOP.BAT" : "loop") + "\r\n";
  dir.Write("bin/LOOP.BAT", lines + "ECHO done\r\n");
  ScopedEnv path("PATH", dir / "bin" + ":/usr/bin:/bin");
  // The batch moves up and a link takes its place in bin. The two spellings now have different
  // paths but one file behind them, so comparing path text alone would not notice that the batch
  // is already running.
  std::filesystem::rename(dir / "bin/LOOP.BAT", dir / "LOOP.BAT");
  std::filesystem::create_symlink(dir / "LOOP.BAT", dir / "bin/LOOP.BAT");
  Recorder rec;
  // The status is 0 because ECHO done, the last line, succeeds after the four refusals.
  EXPECT_EQ(RunCommandLine(dir / "LOOP.BAT", rec.ctx), 0);
  std::vector<std::string> want(4, "Batch files nested too deeply");
  want.push_back("done");
  EXPECT_EQ(rec.reports, want);
}

// The work directory holds what a caller sent: nothing in the current
// directory runs, whatever the word and however PATH is written.
TEST(CommandInterpreter, NothingInTheCurrentDirectoryEverRuns) {
  ScratchDir dir;
  const std::string work = dir.MakeDir("WORK");
  const std::string marker = dir / "ran";
  // Both kinds of planted file leave the same mark: the batch copies secret to the marker and the
  // script writes to it. One check for the marker thus covers either way of running.
  const std::string batch = "COPY " + dir.Write("secret", "users") + " " + marker + "\r\n";
  const std::string script = "#!/bin/sh\necho ran > " + marker + "\n";
  for (const char* name : {"SCROLL.BAT", "scroll.bat", "UNZIP.BAT", "rz.bat", "SUB/X.BAT"})
    dir.Write(std::string("WORK/") + name, batch);
  for (const char* name : {"SCROLL", "scroll", "SCROLL.COM", "SCROLL.EXE", "unzip", "RZ", "sz.exe"}) {
    dir.Write(std::string("WORK/") + name, script);
    ASSERT_EQ(::chmod((dir / "WORK/" + name).c_str(), 0755), 0);
  }
  dir.MakeDir("bin");
  // The entries are a dot, an empty one, the relative WORK and an absolute bin that holds nothing.
  // By Unix custom an empty entry means the current directory, so three of the four could lead to
  // the planted files if they were followed.
  ScopedEnv path("PATH", ".::WORK:" + dir / "bin");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  ScopedCwd cwd(work);
  // The words cover bare names, names with an extension, relative paths with either slash, a drive
  // letter without a root, and a way out and back in through the parent directory.
  for (const char* word : {"Scroll", "SCROLL", "scroll", "SCROLL.BAT", "scroll.bat", "SCROLL.COM",
                           "SCROLL.EXE", "unzip", "UNZIP", "UNZIP.BAT", "rz", "RZ", "RZ.BAT", "sz",
                           "SZ.EXE", "./scroll", ".\\SCROLL.BAT", "sub\\x", "SUB/X.BAT", "C:SCROLL.BAT",
                           "..\\WORK\\SCROLL.BAT"}) {
    // Built anew for every word, since exactly one report is expected from each.
    Recorder rec;
    EXPECT_EQ(RunCommandLine(std::string(word) + " -o x.rep", rec.ctx), 127) << word;
    EXPECT_EQ(rec.reports, (std::vector<std::string>{"Bad command or file name"})) << word;
    EXPECT_FALSE(std::filesystem::exists(marker)) << word << " ran";
  }
}

// A receiver that overwrites the batch file it runs from (rz -y, with the
// work directory where the batch is) cannot change what runs next.
TEST(CommandInterpreter, ABatchFileIsReadWholeBeforeItsFirstLineRuns) {
  ScratchDir dir;
  // The first line replaces the batch with evil.bat while it is running. If lines were read from
  // disk as they came due, the ECHO that follows could come from the new content.
  const std::string batch = dir.Write("ROZAVAD.BAT", "COPY " + dir / "evil.bat" + " " + dir / "ROZAVAD.BAT" +
                                                         "\r\nECHO as written\r\n");
  dir.Write("evil.bat", "ECHO planted\r\nECHO planted\r\nECHO planted\r\n");
  Recorder rec;
  EXPECT_EQ(RunBatchFile(batch, rec.ctx), 0);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"as written"}));
  EXPECT_EQ(Slurp(batch), Slurp(dir / "evil.bat")) << "the copy did take place";
}

// No shell sees the line. Double quotes alone have a meaning, so single quotes, backticks, $( ), ;
// and | arrive as typed. printf repeats its format for each argument, which puts every one in
// brackets of its own and makes the empty one visible as [].
TEST(CommandInterpreter, ArgumentsReachTheProgramLiterally) {
  ScratchDir dir;
  const std::string out = dir / "argv";
  Recorder rec(out);
  const int status = RunCommandLine(
      "printf [%s] a;b $(touch${IFS}pwned) \"x > y\" 'q' `id` a|b \"\" \"two words\"", rec.ctx);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Slurp(out), "[a;b][$(touch${IFS}pwned)][x > y]['q'][`id`][a|b][][two words]");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(rec.reports.empty());
}

// The unquoted pattern becomes one argument per match, B.NDX before a.ndx, under their names on
// disk. A pattern without a match, a quoted pattern, a switch, and a path on a drive with no
// directory set here are passed on unchanged.
TEST(CommandInterpreter, DosPathsAndWildcardsInArgumentsAreMapped) {
  ScratchDir dir;
  dir.Write("Work/B.NDX", "");
  dir.Write("Work/a.ndx", "");
  dir.Write("Work/MESSAGES.DAT", "");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  const std::string out = dir / "argv";
  Recorder rec(out);
  EXPECT_EQ(RunCommandLine("printf [%s] C:\\WORK\\*.NDX c:\\work\\messages.dat *.none "
                           "\"*.NDX\" -q X:\\unmapped",
                           rec.ctx),
            0);
  EXPECT_EQ(Slurp(out), "[" + dir / "Work/B.NDX" + "][" + dir / "Work/a.ndx" + "][" +
                            dir / "Work/MESSAGES.DAT" + "][*.none][*.NDX][-q][X:\\unmapped]");
}

// The redirection may stand apart, follow a blank or be joined to the last word, in any case and
// with or without a colon. All commands share one descriptor, so the file collects their output in
// order and anything that slipped through would show up in it.
TEST(CommandInterpreter, NulRedirectionSilencesProgramsAndBuiltins) {
  ScratchDir dir;
  const std::string out = dir / "stdout";
  Recorder rec(out);
  for (const char* line : {"printf one >NUL", "printf two > nul", "printf three>nul",
                           "ECHO four >Nul", "printf five >NUL:"})
    EXPECT_EQ(RunCommandLine(line, rec.ctx), 0) << line;
  EXPECT_EQ(RunCommandLine("ECHO shown", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine("printf \">nul\"", rec.ctx), 0);  // quoted: an argument
  // ECHO ends its line with CR LF while printf adds nothing, which is why the two texts are joined
  // this way.
  EXPECT_EQ(Slurp(out), "shown\r\n>nul");
  EXPECT_TRUE(rec.reports.empty());

  // Without a stdout of its own, ECHO speaks through the report.
  Recorder console;
  RunCommandLine("echo Sending packet", console.ctx);
  RunCommandLine("echo hidden >nul", console.ctx);
  EXPECT_EQ(console.reports, (std::vector<std::string>{"Sending packet"}));
}

TEST(CommandInterpreter, CdAndDriveChanges) {
  ScratchDir dir;
  dir.MakeDir("My Work/Sub");
  ScopedEnv c("SATCHEL_DRIVE_C", dir.path());
  // CD changes the directory of the whole test process, so it has to be put back or later tests
  // would start elsewhere.
  ScopedCwd restore(dir.path());
  Recorder rec;
  EXPECT_EQ(RunCommandLine("C:", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine("CD \"C:\\MY WORK\"", rec.ctx), 0);
  // The path comes back with the case it has on disk, not as typed: C:\MY WORK is shown as C:\My
  // Work.
  EXPECT_EQ(CurrentDirectoryAsDos(), "C:\\My Work");
  EXPECT_EQ(RunCommandLine("cd sub", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine("CD..", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine("CD", rec.ctx), 0);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"C:\\My Work"}));
  // The root is that of the drive, which here is the scratch directory and not the root of the
  // file system.
  EXPECT_EQ(RunCommandLine("CD \\", rec.ctx), 0);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
  EXPECT_EQ(RunCommandLine("CD nowhere", rec.ctx), 1);
  EXPECT_EQ(RunCommandLine("CD D:\\PCB", rec.ctx), 1);
}

// MYTOOL is not in bin as written, so the lower-case mytool is tried and its exit status 7 comes
// through unchanged. cwdtool is executable too, yet it runs just when given by its full path, as
// PATH reaches it through a dot and an empty entry.
TEST(CommandInterpreter, ProgramsAreFoundOnAbsolutePathEntriesAsWrittenThenInLowerCase) {
  ScratchDir dir;
  dir.Write("bin/mytool", "#!/bin/sh\nexit 7\n");
  dir.Write("cwdtool", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod((dir / "bin/mytool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "cwdtool").c_str(), 0755), 0);
  ScopedCwd cwd(dir.path());
  ScopedEnv path("PATH", ".::" + dir / "bin" + ":/usr/bin:/bin");
  Recorder rec;
  EXPECT_EQ(RunCommandLine("MYTOOL", rec.ctx), 7);
  EXPECT_EQ(RunCommandLine("false", rec.ctx), 1);
  EXPECT_TRUE(rec.reports.empty());
  // The working directory, where packets are unpacked, is never searched.
  EXPECT_EQ(RunCommandLine("cwdtool", rec.ctx), 127);
  EXPECT_EQ(RunCommandLine(dir / "cwdtool", rec.ctx), 0);
  EXPECT_EQ(RunCommandLine("no-such-program-here", rec.ctx), 127);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"Bad command or file name",
                                                   "Bad command or file name"}));
}

// The check has to agree with the lookup that RunCommandLine does, or it would pass a line that
// then fails to run. The script in bin would leave the file ran in the current directory, so the
// last check shows that looking did not start it.
TEST(MissingProgram, NamesTheWordTheInterpreterWouldNotFindAndRunsNothing) {
  ScratchDir dir;
  dir.Write("bin/mytool", "#!/bin/sh\ntouch ran\n");
  ASSERT_EQ(::chmod((dir / "bin/mytool").c_str(), 0755), 0);
  dir.Write("cwdtool", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod((dir / "cwdtool").c_str(), 0755), 0);
  dir.Write("GOOD.BAT", "@ECHO OFF\r\nREM fine\r\nmytool a b\r\nCOPY x y\r\n");
  dir.Write("BAD.BAT", "mytool\r\nnosuchtool -q\r\n");
  dir.Write("OUTER.BAT", dir / "GOOD" + "\r\n" + dir / "BAD.BAT" + "\r\n");
  dir.Write("AFTEREOF.BAT", "mytool\x1a" "nosuchtool\r\n");
  ScopedCwd cwd(dir.path());
  ScopedEnv path("PATH", ".:" + dir / "bin" + ":/usr/bin:/bin");
  struct Case {
    std::string line;
    // The word as the line or batch has it, without a leading @; nullopt when every word can be
    // found.
    std::optional<std::string> missing;
  } cases[] = {
      {"", std::nullopt},
      {"REM transfer done", std::nullopt},
      {"copy a b > NUL", std::nullopt},
      {"mytool -q -j", std::nullopt},
      {"MYTOOL", std::nullopt},  // found in lower case
      {"@nosuchtool -o", "nosuchtool"},
      {"cwdtool", "cwdtool"},  // never from the working directory
      {"GOOD", "GOOD"},        // nor a batch file there
      {dir / "bin/mytool", std::nullopt},
      {dir / "GOOD.BAT", std::nullopt},
      {dir / "BAD.BAT", "nosuchtool"},  // followed into the batch
      {dir / "OUTER", "nosuchtool"},    // and into the batches it calls
      {dir / "AFTEREOF.BAT", std::nullopt},
      {dir / "NONE.BAT", dir / "NONE.BAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(MissingProgram(c.line), c.missing) << c.line;
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

// Each batch file is read once however often its lines call it, so a
// batch of thirty lines that call it again is checked at once, and what it
// names last is still found missing.
TEST(MissingProgram, FollowsEachBatchFileOnce) {
  ScratchDir dir;
  std::string lines;
  // Sixty calls, half to the batch itself and half to one that calls it back. Following each of
  // them anew would never end.
  for (int i = 0; i < 30; ++i) lines += dir / "SELF.BAT" + "\r\n" + dir / "OTHER.BAT" + "\r\n";
  dir.Write("SELF.BAT", lines + "nosuchtool\r\n");
  dir.Write("OTHER.BAT", dir / "SELF.BAT" + "\r\nCOPY a b\r\n");
  ScopedEnv path("PATH", "/usr/bin:/bin");
  EXPECT_EQ(MissingProgram(dir / "OTHER.BAT"), "nosuchtool");
  // The same path now has no missing program, so the record of batches already read must last for
  // a single call and not carry over to this one.
  dir.Write("SELF.BAT", lines);
  EXPECT_EQ(MissingProgram(dir / "SELF.BAT"), std::nullopt);
}

TEST(SpawnAndWait, WiresStdioAndReturnsTheExitStatus) {
  ScratchDir dir;
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  // The 13 bytes fit in the pipe's buffer, so the write returns although no reader has started.
  // The write end is then closed, because cat would otherwise wait for more input forever.
  ASSERT_EQ(::write(p[1], "through stdin", 13), 13);
  ::close(p[1]);
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0644);
  EXPECT_EQ(SpawnAndWait({"cat"}, ChildStdio{p[0], out, -1}), 0);
  ::close(p[0]);
  ::close(out);
  EXPECT_EQ(Slurp(dir / "out"), "through stdin");

  EXPECT_EQ(SpawnAndWait({"cat"}, ChildStdio{}), 0);  // /dev/null in: ends at once
  EXPECT_EQ(SpawnAndWait({"false"}, ChildStdio{}), 1);
  // A program that cannot be started gives -1, which no exit status can be, and so does an empty
  // argument list.
  EXPECT_EQ(SpawnAndWait({"no-such-program-here"}, ChildStdio{}), -1);
  EXPECT_EQ(SpawnAndWait({}, ChildStdio{}), -1);
}

// A child the door tells to end goes with everything it started: at once
// when it heeds SIGTERM, by SIGKILL two seconds later when it does not.
TEST(SpawnAndWait, AChildToldToEndIsEndedWithAllItStarted) {
  struct Case {
    const char* name;
    // The argument after the script becomes $0 in sh -c, so $0 is the pid file, and $! is the
    // process id of the sleep.
    const char* script;
    int signal;
    // The lower bound for SIGKILL lies a little under the two seconds of grace, and the upper
    // bounds leave room for a slow machine.
    long min_ms, max_ms;
  } cases[] = {
      {"heeds SIGTERM", "sleep 60 & echo $! > \"$0\"; wait", SIGTERM, 0, 1500},
      {"ignores SIGTERM", "trap '' TERM; sleep 60 & echo $! > \"$0\"; while :; do sleep 0.05; done", SIGKILL,
       1900, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string pid_file = dir / "pid";
    ChildControl control;
    // The newline is the last thing echo writes, so the child is told to end only once the sleep
    // exists and its number is complete in the file.
    control.end_now = [&] { return ReadWholeFile(pid_file).value_or("").find('\n') != std::string::npos; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SpawnAndWait({"sh", "-c", c.script, pid_file}, ChildStdio{}, control), 128 + c.signal);
    const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start).count());
    EXPECT_GE(ms, c.min_ms);
    EXPECT_LE(ms, c.max_ms);
    const std::string grandchild = "/proc/" + std::to_string(std::stol(Slurp(pid_file)));
    bool gone = false;
    // A process may take a moment to disappear after the signal, so this looks up to 100 times, 20
    // ms apart, for about two seconds in all.
    for (int i = 0; i < 100 && !gone; ++i) {
      const std::string stat = ReadWholeFile(grandchild + "/stat").value_or("");
      // An empty read means that the process entry is gone. State Z, which follows the closing
      // bracket of the name, is a process that has ended and just waits to be collected.
      gone = stat.empty() || stat.find(") Z") != std::string::npos;
      if (!gone) ::usleep(20000);
    }
    EXPECT_TRUE(gone) << "the child's own child outlived it";
  }
}

// The limit has to be set in the child. Set in the door itself, it would also cap the files the
// door writes, so the test compares its own limit before and after.
TEST(SpawnAndWait, AFileSizeLimitHoldsForTheChildOnly) {
  ScratchDir dir;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  ChildControl control;
  control.max_file_size = 4096;
  const std::string big = dir / "big";
  // The shell reports 128 plus the signal for a head that was killed, and SpawnAndWait does the
  // same for its own child, so the result is the same whichever process the signal ends.
  EXPECT_EQ(SpawnAndWait({"sh", "-c", "head -c 100000 /dev/zero > \"$0\"", big}, ChildStdio{}, control),
            128 + SIGXFSZ);
  // Writing goes on up to the limit and the signal comes with the attempt to pass it, so exactly
  // 4096 bytes remain.
  EXPECT_EQ(std::filesystem::file_size(big), 4096u);
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);
  // The same command without a limit truncates the file and writes it in full, which would fail if
  // the earlier limit had stayed in force.
  EXPECT_EQ(SpawnAndWait({"sh", "-c", "head -c 100000 /dev/zero > \"$0\"", big}, ChildStdio{}), 0);
  EXPECT_EQ(std::filesystem::file_size(big), 100000u);
}

}  // namespace
}  // namespace satchel::platform
