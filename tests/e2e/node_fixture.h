// End-to-end helpers for faults and for several nodes of one host: reply
// packets, a check of a message base as a host reader sees it, more nodes
// beside the sample's first, and the host's files that must be written
// however a session ends.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/door_session.h"
#include "host/message_base.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_lists.h"
#include "mkbbs/sim_message_base.h"
#include "platform/clock.h"
#include "support/message_writes.h"
#include "support/reply_packet.h"

namespace satchel::e2e {

inline constexpr char kPromptText[] = "Command? ";
inline constexpr char kStartSending[] = "' now...";
// The caller's conferences the import stores into (registered in both).
inline constexpr int kRegisteredConf = 1;
inline constexpr int kProgrammingConf = 3;

inline std::string NativeOf(const SampleNode& node, const std::string& dos) {
  return hostsim::Native(node.root(), dos);
}
inline std::string BasePath(const SampleNode& node, int conference) {
  return NativeOf(node, sample::kConferences[conference].MessagePath);
}

struct TestReply {
  int conference = kRegisteredConf;
  std::string to = "ALL", from = "JOHN SAMPLE", subject = "A reply";
  std::vector<std::string> lines = {"Hello there."};
};

// The reply file for the sample's identifier, from the shared builder.
inline std::string ReplyFileBytes(const std::vector<TestReply>& replies) {
  std::vector<testing::Reply> built;
  for (const TestReply& r : replies) {
    testing::Reply b;
    b.conference = std::to_string(r.conference);
    b.to = r.to;
    b.from = r.from;
    b.subject = r.subject;
    b.lines = r.lines;
    built.push_back(b);
  }
  return testing::ReplyFileBytes(built, sample::kBbsId);
}

// dir/SATDEMO.REP holding SATDEMO.MSG; its path, empty when zip failed.
inline std::string WriteReplyPacket(const std::string& dir, const std::vector<TestReply>& replies) {
  const std::string msg = dir + "/" + sample::kBbsId + ".MSG";
  const std::string rep = dir + "/" + sample::kBbsId + ".REP";
  hostsim::WriteBytes(msg, ReplyFileBytes(replies));
  std::filesystem::remove(rep);
  if (std::system(("zip -q -j '" + rep + "' '" + msg + "'").c_str()) != 0) return {};
  std::filesystem::remove(msg);
  return rep;
}

// What a host reader finds wrong with a base, one line each; empty when
// sound. Through the index every record r holds the header of number
// Low + r - 1 and no record above High holds a message; walking the file
// from block 2 by the block counts meets every message once, whole, and
// no number twice (a renumbering or packing tool walks it that way).
// kill_leftovers: a writer killed after its blocks and before its header
// leaves blocks no index record names, with the number the next message
// takes; they are dead space, not a message twice, and the walk passes
// over a number seen again there.
inline std::string BaseProblems(const std::string& path, bool kill_leftovers = false) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) { problems.push_back(text + "\n"); };
  const hostsim::ReadBackBase base = hostsim::ReadMessageBaseBack(path);
  for (const hostsim::ReadBackMessage& m : base.Messages) {
    if (m.Number != base.Low + m.IndexRecord - 1)
      problem("index record " + std::to_string(m.IndexRecord) + " holds message " + std::to_string(m.Number));
    if (m.Number > base.High)
      problem("message " + std::to_string(m.Number) + " above High " + std::to_string(base.High));
  }
  const Bytes file = hostsim::ReadBytes(path).value_or("");
  std::set<std::int32_t> seen;
  std::size_t at = 128;
  while (at + 128 <= file.size()) {
    const int blocks = static_cast<unsigned char>(file[at + 9]);
    const std::int32_t number = hostsim::SimMbfValue(std::string_view(file).substr(at + 1, 4));
    if (blocks < 1 || at + static_cast<std::size_t>(blocks) * 128 > file.size()) {
      problem("block " + std::to_string(at / 128 + 1) + ": a message cut short or no header");
      break;
    }
    if (!seen.insert(number).second && !kill_leftovers)
      problem("message " + std::to_string(number) + " stored twice");
    at += static_cast<std::size_t>(blocks) * 128;
  }
  if (at != file.size()) problem("file ends inside a block");
  // The first few tell the story; a kill can leave hundreds alike.
  constexpr std::size_t kShown = 8;
  std::string out;
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) out += problems[i];
  if (problems.size() > kShown) out += "and " + std::to_string(problems.size() - kShown) + " more\n";
  return out;
}

// Another writer appends one message as the host would; its number, 0
// when the base could not be locked or written.
inline std::int32_t AppendOneMore(const std::string& path, const std::string& subject,
                                  const std::string& from = "DEMO SYSOP",
                                  const std::vector<std::string>& lines = {"One more."}) {
  platform::RealClock clock;
  std::unique_ptr<LockedMessageBase> base = LockMessageBaseAt(clock, path);
  if (!base) return 0;
  NewMessage m;
  m.BlockCount = 2;
  m.Date = "12-23-26";
  m.Time = "09:00";
  m.To = "ALL";
  m.From = from;
  m.Subject = subject;
  m.Text = hostsim::QwkText(lines);
  m.Text.resize(128, ' ');
  if (!AppendMessage(*base, m)) return 0;
  const std::int32_t number = base->counters().HighMessage;
  return base->Finish() ? number : 0;
}

// Node n of the host beside the sample's node 1 (sample::AddSampleNode):
// the DOS path of its configuration file.
inline std::string AddNode(const SampleNode& node, int n) { return sample::AddSampleNode(node.root(), n); }

inline std::string NodeDirOf(const SampleNode& node, int n) {
  return node.root() + "/BBS/NODE" + std::to_string(n);
}

// Replaces the text of one line (from 1) of a CR LF file.
inline void SetLine(const std::string& path, int line, const std::string& text) {
  std::string all = ReadFile(path);
  std::size_t at = 0;
  for (int i = 1; i < line; ++i) at = all.find("\r\n", at) + 2;
  all.replace(at, all.find("\r\n", at) - at, text);
  hostsim::WriteBytes(path, all);
}

// The host's files get old times before a call, so that a test can tell
// which of them the door wrote.
inline void AgeFile(const std::string& path) { hostsim::SetFileTime(path, 2020, 1, 1, 12, 0); }
inline bool WrittenSinceAged(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_mtime > 1600000000 + 3 * 365 * 86400;
}

// After a session that ended on the caller's side: USERS.SYS and
// PCBOARD.SYS written (the short logoff form) and the caller log's three
// lines "Off Abnormally". Empty when so, else what is missing.
inline std::string AbnormalEndProblems(const SampleNode& node, const std::string& door_info_before) {
  std::ostringstream out;
  if (!WrittenSinceAged(node.DoorUser())) out << "USERS.SYS not written\n";
  if (ReadFile(node.DoorInfo()) != door_info_before.substr(0, 9) + std::string(132, ' '))
    out << "PCBOARD.SYS not in its logoff form\n";
  const std::string log = ReadFile(node.CallerLog());
  if (log.size() % 64 != 0) out << "caller log of " << log.size() << " bytes\n";
  if (log.find(") (1) JOHN SAMPLE Off Abnormally") == std::string::npos ||
      log.size() < 64 || log.substr(log.size() - 64) != std::string(62, '*') + "\r\n")
    out << "no logoff lines in the caller log\n";
  return out.str();
}

// The door on `config` as the BBS starts it, headless, its local screen in
// screen_dump; `prefix` runs before it (e.g. prlimit and its options).
inline bool StartDoorOn(const SampleNode& node, PtyCaller& caller, const std::string& config,
                        const std::string& screen_dump, const std::vector<std::string>& prefix = {}) {
  std::vector<std::string> argv = prefix;
  argv.push_back(SATCHEL_BINARY);
  argv.push_back(config);
  return caller.Start(argv,
                      {"SATCHEL_CONSOLE=none", "SATCHEL_SCREEN_DUMP=" + screen_dump,
                       "SATCHEL_DRIVE_C=" + node.root(), "SATCHEL_LINK=stdio"},
                      node.DoorDir());
}

// A conference base of `count` one-block messages to ALL, numbered from 1.
inline void WriteBigBase(const SampleNode& node, int conference, int count) {
  hostsim::SimBase base;
  base.LowMessage = 1;
  for (int n = 1; n <= count; ++n) {
    hostsim::SimMessage m;
    m.Number = n;
    m.To = "ALL";
    m.From = sample::kOtherUser1;
    m.Subject = "Message " + std::to_string(n);
    m.Text = hostsim::QwkText({"Text of message " + std::to_string(n) + "."});
    base.Messages.push_back(m);
  }
  hostsim::WriteMessageBase(BasePath(node, conference), base);
}

inline long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

}  // namespace satchel::e2e
