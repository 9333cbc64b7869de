// Display files: lines read one at a time, @X codes turned into colours,
// the caller's first name put in, a page-break prompt every page.
#include "session/display_file.h"

#include <optional>

#include "common/bytes.h"
#include "common/text.h"
#include "platform/files.h"
#include "serial/fossil.h"
#include "session/prompts.h"
#include "terminal/caller_keys.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kMacro[] = "@FIRST@";
constexpr std::size_t kMacroLength = sizeof kMacro - 1;
constexpr char kDosEndOfFile = '\x1A';
constexpr std::size_t kReadBlock = 4096;

// Lines of a text file, read a block at a time. DOS text ends at Ctrl-Z.
class LineSource {
 public:
  explicit LineSource(platform::File& file) : file_(file) {}

  std::optional<std::string> Next() {
    for (;;) {
      std::size_t lf = buffer_.find('\n');
      if (lf != std::string::npos) {
        std::string line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (ended_) {
        if (buffer_.empty()) return std::nullopt;
        std::string line;
        line.swap(buffer_);
        return line;
      }
      std::string block = file_.ReadAt(offset_, kReadBlock);
      offset_ += static_cast<long long>(block.size());
      std::size_t eof = block.find(kDosEndOfFile);
      if (eof != std::string::npos) block.resize(eof);
      if (eof != std::string::npos || block.size() < kReadBlock) ended_ = true;
      buffer_ += block;
    }
  }

 private:
  platform::File& file_;
  std::string buffer_;
  long long offset_ = 0;
  bool ended_ = false;
};

struct CodeColour {
  const char* ansi;
  std::uint8_t local;
};

// Background and foreground tables of the @X codes, by the digit's value
// modulo 8; the upper half of the background digits adds blinking.
constexpr CodeColour kBackground[8] = {
    {"40m", 0}, {"44m", 1}, {"42m", 2}, {"46m", 3},
    {"41m", 4}, {"45m", 5}, {"43m", 6}, {"47m", 7},
};
constexpr CodeColour kForeground[8] = {
    {"30;", 8},  {"34;", 9},  {"32;", 10}, {"36;", 11},
    {"31;", 12}, {"35;", 13}, {"33;", 14}, {"37;", 15},
};
constexpr std::uint8_t kBlinkBit = 0x80;

int CodeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SendCurrentColour(Session& s) {
  s.console.WriteAnsi(s.term.CurrentColour);
  SendText(s, s.term.CurrentColour);
}

// A line without @X codes: raw ANSI goes to the caller and, when present, to
// the local ANSI path.
void ShowPlainLine(Session& s, const std::string& line) {
  SendText(s, line);
  if (line.find("\x1B[") != std::string::npos) {
    auto [row, col] = WriteLocalAnsi(s, line);
    s.console.screen().MoveCursor(row, col);
  } else {
    WriteLocal(s, line);
  }
  if (line.size() >= 3 && line.compare(line.size() - 3, 3, "\x1B[s") == 0) {
    // The file positions the cursor itself from here: no line end.
    s.term.LineCount = 1;
    return;
  }
  if (line.empty() || line.back() != '\r') WriteLocal(s, kCrLf);
  if (!s.term.LocalMode) SendText(s, kCrLf);
  ++s.term.LineCount;
}

enum class PageAnswer { GoOn, Stop };

PageAnswer PageBreak(Session& s) {
  const std::string answer = MorePrompt(s);
  if (s.run.SessionEnding) return PageAnswer::Stop;
  if (s.term.GraphicsMode) SendCurrentColour(s);
  if (answer == "D") {
    s.term.NonStop = true;
  } else if (answer == "N") {
    return PageAnswer::Stop;
  } else {
    s.term.LineCount = 1;
  }
  return PageAnswer::GoOn;
}

}  // namespace

std::string SubstituteFirstName(std::string line, std::string_view first_name) {
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = UpperAscii(line).find(kMacro, start);
    if (pos == std::string::npos) return line;
    line.replace(pos, kMacroLength, first_name);
    // Searching on 7 characters further finds "@FIRST@@FIRST@" only once, as
    // the door always has; never inside the inserted name, though, or a name
    // holding the macro would grow the line without end.
    start = std::max(start + kMacroLength, pos + first_name.size());
  }
}

void SubstituteFirstName(Session& s, std::string& line) {
  line = SubstituteFirstName(std::move(line), TrimField(s.caller.FirstName));
}

void ShowColourCodeLine(Session& s, std::string_view line) {
  const bool remembered = s.term.GraphicsMode;
  s.term.GraphicsMode = s.term.AnsiCapable == 0;
  ToggleGraphics(s);

  std::string rest(line);
  for (;;) {
    std::size_t p = rest.find("@X");
    if (p == std::string::npos) break;
    int bg = p + 2 < rest.size() ? CodeDigit(rest[p + 2]) : -1;
    int fg = p + 3 < rest.size() ? CodeDigit(rest[p + 3]) : -1;
    if (bg >= 0 && fg >= 0) {
      if (p > 0) PrintText(s, rest.substr(0, p));
      if (s.term.AnsiCapable == 1) {
        bool blink = bg > 7;
        const CodeColour& back = kBackground[bg % 8];
        const CodeColour& fore = kForeground[fg % 8];
        s.term.LocalColour = static_cast<std::uint8_t>((blink ? kBlinkBit : 0) | (back.local << 4) | fore.local);
        s.console.screen().SetAttr(s.term.LocalColour);
        SendText(s, std::string("\x1B[0;1;") + (blink ? "5;" : "") + fore.ansi + back.ansi);
      }
    } else {
      PrintText(s, rest.substr(0, std::min(rest.size(), p + 4)));
    }
    if (rest.size() <= p + 4) {
      rest.clear();
      break;
    }
    rest.erase(0, p + 4);
  }
  if (!rest.empty()) PrintText(s, rest);

  SetColour(s, TextColour::White);
  WriteLocal(s, kCrLf);
  SendText(s, kCrLf);
  if (s.term.GraphicsMode != remembered) ToggleGraphics(s);
}

void ShowDisplayFile(Session& s, std::string_view name) {
  std::string path = platform::NativePath(name);
  platform::File file;
  if (!platform::FileExists(path) || !file.Open(path, platform::File::Mode::Read)) return;

  SetColour(s, TextColour::White);
  s.term.LineCount = 1;
  if (s.run.GoodbyeAfterTransfer) s.term.NonStop = true;
  SendCurrentColour(s);

  LineSource lines(file);
  bool stopped = false;  // by the caller, before the file's end
  for (;;) {
    if (!CarrierPresent(s.link, s.term.LocalMode)) break;
    std::optional<std::string> line = lines.Next();
    if (!line) break;
    SubstituteFirstName(s, *line);
    if (line->find("@X") != std::string::npos) {
      ShowColourCodeLine(s, *line);
      ++s.term.LineCount;
    } else {
      ShowPlainLine(s, *line);
    }

    if (PagesPause(s) && s.term.LineCount >= s.caller.PageLength) {
      if (PageBreak(s) == PageAnswer::Stop) {
        stopped = true;
        break;
      }
      continue;
    }
    if (!s.term.LocalMode && !CarrierPresent(s.link, s.term.LocalMode)) {
      s.run.SessionEnding = true;
      break;
    }
    if (CheckAbortKey(s)) {
      stopped = true;
      break;
    }
    if (!CarrierPresent(s.link, s.term.LocalMode)) break;
  }
  file.Close();

  s.term.LineCount = 1;
  s.term.NonStop = false;
  if (s.run.SessionEnding) return;
  if (!s.term.LocalMode && CarrierPresent(s.link, s.term.LocalMode)) {
    s.link.PurgeInput();
    // What is still on its way to the caller is thrown away only when the
    // caller stopped the file: on a serial port it is most of a menu.
    if (stopped) s.link.PurgeOutput();
    DrainCallerInput(s);  // what the caller typed during the file is not an answer
  }
}

}  // namespace satchel
