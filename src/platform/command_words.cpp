// Splitting command lines into words the way the door's batch lines are
// written: blanks, double quotes, and ">NUL" in its usual spellings.
#include "platform/command_words.h"

#include "common/text.h"

namespace satchel::platform {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<CommandWord> SplitCommandWords(std::string_view line, bool redirects) {
  std::vector<CommandWord> words;
  CommandWord current;
  bool in_word = false, in_quotes = false;
  auto finish = [&] {
    if (in_word) words.push_back(std::move(current));
    current = CommandWord{};
    in_word = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      current.quoted = true;
      in_word = true;
    } else if (!in_quotes && IsBlank(c)) {
      finish();
    } else if (!in_quotes && redirects && c == '>') {
      finish();
      // ">" or ">>" stands as a word of its own before its target.
      current.text = ">";
      if (i + 1 < line.size() && line[i + 1] == '>') current.text = ">>", ++i;
      in_word = true;
      finish();
    } else {
      current.text += c;
      in_word = true;
    }
  }
  finish();
  return words;
}

bool IsNulDevice(std::string_view target) {
  const std::string t = UpperAscii(target);
  return t == "NUL" || t == "NUL:" || t == "\\DEV\\NUL" || t == "/DEV/NULL";
}

ParsedCommand ParseCommand(std::string_view line) {
  ParsedCommand cmd;
  std::vector<CommandWord> words = SplitCommandWords(line, true);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CommandWord& w = words[i];
    if (!w.quoted && (w.text == ">" || w.text == ">>")) {
      // A '>' with no target discards the output rather than failing.
      cmd.append = w.text == ">>";
      if (i + 1 < words.size()) {
        cmd.stdout_to = words[++i].text;
      } else {
        cmd.stdout_to = "NUL";
      }
      continue;
    }
    cmd.words.push_back(w);
  }
  return cmd;
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> out;
  for (CommandWord& w : SplitCommandWords(line, false)) out.push_back(std::move(w.text));
  return out;
}

std::string QuotedWord(std::string_view path) {
  if (path.find(' ') == std::string_view::npos) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

}  // namespace satchel::platform
