// The interpreter's view of one command line: words with their quoting, and
// the stdout redirection taken out of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::platform {

// Splits a line into words: blanks separate, double quotes group.
std::vector<std::string> SplitWords(std::string_view line);

struct CommandWord {
  std::string text;     // quotes removed
  bool quoted = false;  // some part stood in double quotes
};

struct ParsedCommand {
  std::vector<CommandWord> words;
  // Where stdout goes: nullopt for the caller's choice, "NUL" for
  // /dev/null, else a file path as written.
  std::optional<std::string> stdout_to;
  bool append = false;  // ">>"
};

// Blanks separate words, double quotes group; with redirects, an unquoted
// '>' also starts a redirection that takes the next word as its target.
std::vector<CommandWord> SplitCommandWords(std::string_view line, bool redirects);
ParsedCommand ParseCommand(std::string_view line);

bool IsNulDevice(std::string_view target);

// A path as one word of a command line: in double quotes when it holds a
// blank.
std::string QuotedWord(std::string_view path);

}  // namespace satchel::platform
