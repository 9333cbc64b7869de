// Runs command lines and batch files without a shell: built-ins, batch
// files, and programs on PATH started with posix_spawn, so text taken from
// host files or callers is only ever an argument.
#include "platform/command_interpreter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "platform/child_process.h"
#include "platform/command_builtins.h"
#include "platform/command_words.h"
#include "platform/files.h"

namespace satchel::platform {

namespace {

constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr int kNotFound = 127;
// Batches calling batches return to their caller; this bounds a chain of
// them. A batch already running is not entered again: without IF or GOTO
// such a call could only repeat itself, each of its lines as often again.
constexpr int kMaxBatchDepth = 8;

// The batch files running, outermost first.
using BatchStack = std::vector<std::string>;

// What a line or batch did: the status of the last command that ran, and
// whether some program could not be found.
struct Outcome {
  std::optional<int> status;
  bool not_found = false;
  void Add(const Outcome& o) {
    if (o.status) status = o.status;
    not_found = not_found || o.not_found;
  }
  int Result() const { return status ? *status : (not_found ? kNotFound : 0); }
};

Outcome RunBatch(std::string_view path, const CommandContext& ctx, BatchStack& running);

bool NamesAPath(std::string_view a) {
  return a.find('\\') != std::string_view::npos ||
         (a.size() >= 2 && a[1] == ':' && std::isalpha(static_cast<unsigned char>(a[0])));
}

void Report(const CommandContext& ctx, std::string_view text) {
  if (ctx.report) ctx.report(text);
}

void Failed(const CommandContext& ctx, std::string_view operation, std::string_view subject, std::string_view cause) {
  if (ctx.failed) ctx.failed(operation, subject, cause);
}

// A program's failing exit status in words; a status above 128 is how a
// child that a signal ended is returned.
std::string StatusCause(int status) {
  if (status == kFileLimitStatus) return "stopped at the file-size limit";
  if (status > 128 && status < 128 + NSIG) {
    const char* name = ::strsignal(status - 128);
    return "ended by signal " + std::to_string(status - 128) + " (" + (name ? name : "unknown") + ")";
  }
  return "exit status " + std::to_string(status);
}

// A program's arguments as the door means them: DOS paths mapped, unquoted
// wildcards expanded (left as written when nothing matches).
std::vector<std::string> ProgramArguments(const std::vector<CommandWord>& words) {
  std::vector<std::string> argv;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const CommandWord& w = words[i];
    if (!w.quoted && w.text.find_first_of("*?") != std::string::npos) {
      const auto found = FindFiles(w.text);
      if (!found.empty()) {
        for (const FoundFile& f : found) argv.push_back(f.path);
        continue;
      }
      argv.push_back(w.text);
    } else if (NamesAPath(w.text)) {
      const MappedPath m = MapPath(w.text);
      argv.push_back(m.ok() ? m.path : w.text);
    } else {
      argv.push_back(w.text);
    }
  }
  return argv;
}

// Opens the redirection target; -1 stands for /dev/null.
int OpenRedirect(const ParsedCommand& cmd, bool& failed) {
  failed = false;
  if (!cmd.stdout_to || IsNulDevice(*cmd.stdout_to)) return -1;
  const MappedPath m = MapPath(*cmd.stdout_to);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (cmd.append ? O_APPEND : O_TRUNC);
  const int fd = m.ok() ? ::open(m.path.c_str(), flags, 0666) : -1;
  failed = fd < 0;
  if (!m.ok()) errno = ENOENT;
  return fd;
}

void WriteLine(int fd, std::string_view text) {
  WriteAll(fd, std::string(text) + "\r\n");
}

// A line without its '@', leading blanks and line end.
std::string_view BareLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '@'))
    ++start;
  line.remove_prefix(start);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// The lines of a batch file, read whole before the first runs. DOS editors
// end text files with ^Z; nothing after it is a command.
std::vector<std::string_view> BatchLines(std::string_view text) {
  if (const std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

Outcome RunLine(std::string_view line, const CommandContext& ctx, BatchStack& running) {
  line = BareLine(line);
  const ParsedCommand cmd = ParseCommand(line);
  if (cmd.words.empty()) return {};
  const std::string& word = cmd.words.front().text;
  const auto builtin = BuiltinName(word);
  if (builtin && *builtin == "REM") return {};

  bool redirect_failed = false;
  const int redirect_fd = OpenRedirect(cmd, redirect_failed);
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{redirect_fd};
  if (redirect_failed) {
    const int error = errno;
    Report(ctx, "File creation error");
    Failed(ctx, "writing", *cmd.stdout_to, std::strerror(error));
    return {1, false};
  }

  if (builtin) {
    std::vector<std::string> args;
    for (std::size_t i = 1; i < cmd.words.size(); ++i) args.push_back(cmd.words[i].text);
    OutputSink out = [&](std::string_view text) {
      if (redirect_fd >= 0) WriteLine(redirect_fd, text);
      else if (cmd.stdout_to) return;  // NUL
      else if (ctx.stdio.out >= 0) WriteLine(ctx.stdio.out, text);
      else Report(ctx, text);
    };
    if (*builtin != "CD") return {RunBuiltin(*builtin, word, args, out), false};
    // A CD that fails says "Invalid directory" on the local screen, as DOS
    // did, and is reported once with its cause, which it leaves in errno.
    std::vector<std::string> said;
    const int status = RunBuiltin(*builtin, word, args, [&](std::string_view text) { said.emplace_back(text); });
    const int error = errno;
    for (const std::string& text : said) status == 0 ? out(text) : Report(ctx, text);
    if (status != 0) {
      const std::string dir = args.empty() ? std::string(word.substr(2)) : args[0];
      const MappedPath m = MapPath(dir);
      Failed(ctx, "CD", m.ok() && m.path != dir ? dir + " (" + m.path + ")" : dir,
             m.ok() ? std::strerror(error) : m.error);
    }
    return {status, false};
  }

  const auto found = FindCommand(word);
  if (!found) {
    Report(ctx, kBadCommand);
    Failed(ctx, "running", word,
           "no built-in, batch file or program of that name on PATH (" + std::string(std::strerror(ENOENT)) + ")");
    return {std::nullopt, true};
  }
  if (found->batch) return RunBatch(found->path, ctx, running);
  std::vector<std::string> argv = ProgramArguments(cmd.words);
  argv.insert(argv.begin(), word);
  ChildStdio stdio = ctx.stdio;
  if (cmd.stdout_to) stdio.out = redirect_fd;  // -1 is /dev/null
  const int status = SpawnProgram(found->path, argv, stdio, ctx.control);
  if (status < 0) {
    Report(ctx, kBadCommand);
    Failed(ctx, "running", found->path, "it could not be started");
    return {std::nullopt, true};
  }
  if (status != 0) Failed(ctx, "running", found->path, StatusCause(status));
  return {status, false};
}

Outcome RunBatch(std::string_view path, const CommandContext& ctx, BatchStack& running) {
  const std::string file = ResolvedPath(path);
  if (running.size() >= kMaxBatchDepth || std::find(running.begin(), running.end(), file) != running.end()) {
    Report(ctx, "Batch files nested too deeply");
    return {1, false};
  }
  const auto text = ReadWholeFile(path);
  if (!text) {
    Report(ctx, kBadCommand);
    Failed(ctx, "running", path, "the batch file cannot be read");
    return {std::nullopt, true};
  }
  running.push_back(file);
  Outcome outcome;
  for (const std::string_view line : BatchLines(*text)) outcome.Add(RunLine(line, ctx, running));
  running.pop_back();
  return outcome;
}

// MissingProgram for a line; each batch file is read once, however often
// the lines call it.
std::optional<std::string> MissingIn(std::string_view line, std::set<std::string>& followed) {
  const ParsedCommand cmd = ParseCommand(BareLine(line));
  if (cmd.words.empty()) return std::nullopt;
  const std::string& word = cmd.words.front().text;
  if (BuiltinName(word)) return std::nullopt;
  const auto found = FindCommand(word);
  if (!found) return word;
  if (!found->batch || !followed.insert(ResolvedPath(found->path)).second) return std::nullopt;
  const auto text = ReadWholeFile(found->path);
  if (!text) return word;
  for (const std::string_view next : BatchLines(*text))
    if (auto missing = MissingIn(next, followed)) return missing;
  return std::nullopt;
}

}  // namespace

int RunCommandLine(std::string_view line, const CommandContext& ctx) {
  BatchStack running;
  return RunLine(line, ctx, running).Result();
}

int RunBatchFile(std::string_view path, const CommandContext& ctx) {
  BatchStack running;
  return RunBatch(path, ctx, running).Result();
}

std::optional<std::string> MissingProgram(std::string_view line) {
  std::set<std::string> followed;
  return MissingIn(line, followed);
}

}  // namespace satchel::platform
