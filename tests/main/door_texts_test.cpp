// Every text the door writes on a screen fits in 79 columns, so that a
// terminal of 80 that wraps at its last column never adds a blank line or
// breaks a word: each string literal of the folders that print, line by
// line and without its escape sequences, is held against the width. The
// few texts the door keeps word for word from the host's conventions that
// run past a line once their fields are filled are listed below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/output.h"

namespace satchel {
namespace {

constexpr std::size_t kWidth = 79;

struct Literal {
  std::string text;
  int line = 0;
  bool error_log = false;  // inside StartupError{...}: an entry of the error log
};

// The string literals of a C++ source, adjacent ones joined, escapes read.
std::vector<Literal> LiteralsOf(const std::string& src) {
  std::vector<Literal> out;
  std::size_t last_end = std::string::npos;
  int error_depth = 0;
  constexpr std::string_view kError = "StartupError{";
  for (std::size_t i = 0; i < src.size();) {
    if (src.compare(i, kError.size(), kError) == 0) {
      error_depth = 1;
      i += kError.size();
      continue;
    }
    if (error_depth > 0 && (src[i] == '{' || src[i] == '}')) error_depth += src[i] == '{' ? 1 : -1;
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i) + 2;
      continue;
    }
    if (src[i] == '\'') {
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (src[i] != '"') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::string text;
    for (++i; i < src.size() && src[i] != '"'; ++i) {
      if (src[i] != '\\') {
        text += src[i];
        continue;
      }
      const char e = src[++i];
      if (e == 'x') {
        std::size_t digits = 0;
        const int value = std::stoi(src.substr(i + 1, 2), &digits, 16);
        text += static_cast<char>(value);
        i += digits;
        continue;
      }
      switch (e) {
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 'a': text += '\a'; break;
        case 'f': text += '\f'; break;
        case 't': text += '\t'; break;
        case 'b': text += '\b'; break;
        case '0': text += '\0'; break;
        default: text += e; break;
      }
    }
    const bool adjacent = last_end != std::string::npos &&
                          src.find_first_not_of(" \t\r\n", last_end) == start;
    if (adjacent) {
      out.back().text += text;
    } else {
      out.push_back({text, static_cast<int>(std::count(src.begin(), src.begin() + static_cast<long>(start), '\n')) + 1,
                     error_depth > 0});
    }
    last_end = ++i;
  }
  return out;
}

// Characters, not UTF-8 bytes: a source may spell a CP437 glyph in UTF-8.
std::size_t Columns(const std::string& line) {
  std::size_t n = 0;
  for (char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\f') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The folders whose code writes to the screens. The --check report and the
// messages of a start-up that stops are left out: each names a path and a
// problem, whole, for the sysop's terminal and the error log, where a line
// is one entry.
const char* const kPrintingFolders[] = {"main", "session", "terminal", "packet", "reply"};
bool IsCheckReport(const std::filesystem::path& file) {
  return file.filename().string().starts_with("node_check");
}

TEST(DoorTexts, NoTextTheDoorWritesRunsPast79Columns) {
  int literals = 0;
  for (const char* folder : kPrintingFolders) {
    const std::filesystem::path dir = std::filesystem::path(SATCHEL_SOURCE_DIR) / "src" / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".cpp" || IsCheckReport(entry.path())) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream src;
      src << in.rdbuf();
      for (const Literal& literal : LiteralsOf(src.str())) {
        ++literals;
        if (literal.error_log) continue;
        for (const std::string& line : LinesOf(WithoutEscapes(literal.text)))
          EXPECT_LE(Columns(line), kWidth) << entry.path().filename().string() << ":" << literal.line << ": " << line;
      }
    }
  }
  EXPECT_GT(literals, 500) << "the sources were read";
}

// The host's own texts the door keeps word for word: with their fields at
// the widest the host allows, these run past one line, and stay so (the
// first two are on the sysop's screen only, in a local session). Every
// other text with a field fits: its tests at the widest fields are beside
// its flow.
TEST(DoorTexts, TheHostsTextsThatRunPastALineWithTheirWidestFields) {
  const std::string path40(40, 'P');       // a local path as the configuration file may hold it
  const std::string bbs_name(60, 'N');     // the BBS name of the host's configuration
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"the local download path prompt", "Enter Path to copy 'SATDEMO1.QWK' to (ENTER)='" + path40 + "' ? "},
      {"the local upload path prompt", "Enter Path to SATDEMO1.REP (ENTER)='" + path40 + "' ? "},
      {"the return to the BBS", "Returning you now to PCBoard: " + bbs_name},
  };
  for (const auto& c : cases) EXPECT_GT(Columns(c.text), kWidth) << c.name;
}

// The scanner itself: joined literals, escapes, and lines measured apart.
TEST(DoorTexts, TheScannerReadsLiteralsAsTheCompilerDoes) {
  const std::vector<Literal> found = LiteralsOf(
      "// \"not this\"\n"
      "char c = '\"'; auto a = \"one \" \"two\";\n"
      "/* \"nor this\" */ auto b = \"\\x1B[1;31mred\\r\\nnext\\\"q\";\n"
      "throw StartupError{path + \"logged\" + std::string{\"also\"}}; f(\"shown\");\n");
  ASSERT_EQ(found.size(), 5u);
  EXPECT_TRUE(found[2].error_log && found[3].error_log);
  EXPECT_FALSE(found[4].error_log);
  EXPECT_EQ(found[0].text, "one two");
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(LinesOf(WithoutEscapes(found[1].text)), (std::vector<std::string>{"red", "", "next\"q"}));
  EXPECT_EQ(Columns("Satchel v1.0\xC3\x9F" "16"), 15u);
}

}  // namespace
}  // namespace satchel
