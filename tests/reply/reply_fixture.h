// Reply files and packets built byte by byte for the upload tests, with
// their own offsets so the door is not checked against itself, and a
// sample node session to import them into.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mkbbs/sample_node.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_message_base.h"
#include "session/spine_fixture.h"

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

inline std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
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

// A node whose caller has started, with the paths the upload uses.
struct UploadFixture : NodeFixture {
  explicit UploadFixture(sample::SampleOptions options = {}) : NodeFixture(options) { Start(); }

  std::string Work() const { return Native(sample::kWorkDir); }
  std::string Base(int conference) const { return Native(sample::kConferences[conference].MessagePath); }
  std::string UsersFile() const { return Native(sample::kUsersFile); }
  std::string UsersInfo() const { return Native(sample::kUsersInfoFile); }
  void WriteReplyFile(const std::string& bytes, const std::string& name = "SATDEMO.MSG") const {
    hostsim::WriteBytes(Work() + "/" + name, bytes);
  }
  std::string Screen() { return console.screen().Dump(); }
};

}  // namespace satchel::testing

namespace satchel::testing {

// What the host base must hold for one stored reply: its header block as
// the host writes it, then the reply's text blocks unchanged.
inline std::string StoredBytes(const Reply& r, std::int32_t number) {
  const std::string text = ReplyText(r.lines);
  std::string head(128, ' ');
  head[0] = r.status;
  head.replace(1, 4, hostsim::SimMbf(number));
  const long ref = std::stol(r.reference);
  head.replace(5, 4, hostsim::SimMbf(ref > 0 ? static_cast<std::int32_t>(ref) : 0));
  head[9] = static_cast<char>(text.size() / 128 + 1);
  head.replace(10, 8, Padded(r.date, 8));
  head.replace(18, 5, Padded(r.time, 5));
  head.replace(23, 25, Padded(r.to, 25));
  head.replace(58, 25, Padded(r.from, 25));
  head.replace(83, 25, Padded(r.subject, 25));
  head[120] = '\xE1';
  return head + text;
}

// Block 1 as the writer leaves it.
inline std::string BaseHeaderBytes(std::int32_t high, std::int32_t low, std::int32_t active,
                                   const std::string& fourth = std::string(4, '\0')) {
  return hostsim::SimMbf(high) + hostsim::SimMbf(low) + hostsim::SimMbf(active) + fourth +
         std::string(112, ' ');
}

// A base as it was, then with the replies appended after its last block:
// the message file and the index file, byte for byte.
struct ExpectedBase {
  std::string message, index;
};
inline ExpectedBase Appended(const std::string& message_before, const std::string& index_before,
                             const std::vector<Reply>& replies) {
  auto high = hostsim::SimMbfValue(message_before.substr(0, 4));
  auto low = hostsim::SimMbfValue(message_before.substr(4, 4));
  auto active = hostsim::SimMbfValue(message_before.substr(8, 4));
  ExpectedBase out{message_before, index_before};
  std::int32_t record = high - low + 1;  // records before the new ones
  if (out.index.size() < static_cast<std::size_t>(record) * 4) out.index.resize(static_cast<std::size_t>(record) * 4, '\0');
  for (const Reply& r : replies) {
    const auto block = static_cast<std::int32_t>(out.message.size() / 128 + 1);
    out.message += StoredBytes(r, ++high);
    ++active;
    out.index.replace(static_cast<std::size_t>(record) * 4, 4, hostsim::SimMbf(block));
    ++record;
  }
  out.message.replace(0, 128, BaseHeaderBytes(high, low, active, message_before.substr(12, 4)));
  return out;
}

}  // namespace satchel::testing
