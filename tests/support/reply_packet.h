// Reply files and packets built byte by byte for the upload tests, with
// their own offsets so the door is not checked against itself. Free of any
// door set-up, so unit and end-to-end tests build them alike.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "mkbbs/sim_files.h"

namespace satchel::testing {

struct Reply {
  std::string conference = "1";  // the 7-character field as written
  std::string to = "ALL", from = "JOHN SAMPLE", subject = "A reply";
  std::vector<std::string> lines = {"Hello there."};
  char status = ' ';
  std::string date = "12-22-26", time = "10:30";
  std::string reference = "0";
  std::string blocks;  // the block-count field; empty: as the text needs
};

inline Reply ReplyTo(const std::string& conference, const std::string& to, const std::string& subject,
                     std::vector<std::string> lines) {
  Reply r;
  r.conference = conference;
  r.to = to;
  r.subject = subject;
  r.lines = std::move(lines);
  return r;
}

inline std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// A line of the import's table with a result where the Subject goes, as
// the caller reads it: in the Subject column when the line stays within 79
// columns, else the two columns trimmed and the result on a line of its
// own under the To column.
inline std::string ResultLineText(const std::string& column, const std::string& to, const std::string& result) {
  const std::string columns = Padded(column, 25) + "  " + Padded(to, 25) + "  ";
  if (columns.size() + result.size() <= 79) return columns + result + "\r\n";
  std::string head = columns;
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + "\r\n" + std::string(27, ' ') + result + "\r\n";
}

// Lines ended by 0xE3, padded with spaces to whole blocks.
inline std::string ReplyText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\xE3';
  text.resize((text.size() + 127) / 128 * 128, ' ');
  return text;
}

inline std::string ReplyBytes(const Reply& r) {
  const std::string text = ReplyText(r.lines);
  std::string head(128, ' ');
  head[0] = r.status;
  head.replace(1, 7, Padded(r.conference, 7));
  head.replace(8, 8, Padded(r.date, 8));
  head.replace(16, 5, Padded(r.time, 5));
  head.replace(21, 25, Padded(r.to, 25));
  head.replace(46, 25, Padded(r.from, 25));
  head.replace(71, 25, Padded(r.subject, 25));
  head.replace(108, 8, Padded(r.reference, 8));
  const std::string blocks = r.blocks.empty() ? std::to_string(text.size() / 128 + 1) : r.blocks;
  head.replace(116, 6, Padded(blocks, 6));
  head[122] = '\xE1';
  return head + text;
}

// Block 1 carries the identifier; the replies follow.
inline std::string ReplyFileBytes(const std::vector<Reply>& replies, const std::string& id = "SATDEMO") {
  std::string out = Padded(id, 128);
  for (const Reply& r : replies) out += ReplyBytes(r);
  return out;
}

// Runs a program and waits; its exit status, -1 when it could not run.
inline int Run(const std::vector<std::string>& argv, const std::string& cwd) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A REP packet made with zip from files written in a scratch directory.
inline bool ZipPacket(const std::string& packet, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& scratch) {
  std::filesystem::create_directories(scratch);
  std::vector<std::string> argv{"zip", "-q", "-j", packet};
  for (const auto& [name, bytes] : files) {
    hostsim::WriteBytes(scratch + "/" + name, bytes);
    argv.push_back(name);
  }
  return Run(argv, scratch) == 0;
}

// A ZIP archive whose headers lie as a hostile packet's do: every member
// but `keep` claims to unpack to `claimed` bytes, in its central directory
// record and in its local header alike.
inline std::string WithClaimedSizes(std::string zip, std::uint32_t claimed, const std::string& keep) {
  auto u16 = [&zip](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto put32 = [&zip](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) zip[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return zip;
  std::size_t at = u32(end + 16);
  for (std::size_t n = u16(end + 10); n > 0; --n) {
    const std::size_t name = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
    if (zip.compare(at + 46, name, keep) != 0) {
      put32(at + 24, claimed);
      put32(u32(at + 42) + 22, claimed);
    }
    at += 46 + name + extra + comment;
  }
  return zip;
}

}  // namespace satchel::testing
