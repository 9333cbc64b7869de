// The rows of many doors importing into one base at once, and of the
// addressee lookup: real door processes on ptys, each on a node of one
// host, uploading through a copy protocol (cp from the node's directory),
// so that no transfer time is measured.
#include <barrier>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_lists.h"
#include "support/pty_caller.h"
#include "support/reply_packet.h"

namespace satchel::bench {

namespace fs = std::filesystem;
using test::PtyCaller;

namespace {

constexpr int kRepliesPerDoor = 1250;
constexpr int kBaseConference = 1;  // the caller is registered there
constexpr int kAddressees = 1000;
constexpr char kPrompt[] = " Command? ";
constexpr char kImported[] = " messages have been imported.";
constexpr PtyCaller::Ms kPromptWait{30000};
constexpr PtyCaller::Ms kImportWait{120000};

// A host with `doors` nodes, every node's caller holding the same reply
// packet in the node's directory.
struct DoorsHost {
  std::string root;
  std::vector<std::string> configs;  // DOS paths, node 1 first
  std::string base;                  // native path of the shared base
  std::vector<std::string> NodeFiles() const {
    std::vector<std::string> out;
    for (std::size_t n = 1; n <= configs.size(); ++n)
      for (const char* f : {"/USERS.SYS", "/PCBOARD.SYS"})
        out.push_back(root + "/BBS/NODE" + std::to_string(n) + f);
    return out;
  }
  // The base, its index and the door-written node files as they were made.
  void Save() const {
    std::vector<std::string> files = NodeFiles();
    files.push_back(base);
    files.push_back(base + ".NDX");
    for (const std::string& f : files) fs::copy_file(f, f + ".pristine", fs::copy_options::overwrite_existing);
  }
  void Restore() const {
    // The door keeps what it stored before: the same replies again would
    // be refused as already stored.
    fs::remove(root + "/DOORS/SATCHEL/SATCHEL.FPR");
    std::vector<std::string> files = NodeFiles();
    files.push_back(base);
    files.push_back(base + ".NDX");
    for (const std::string& f : files) fs::copy_file(f + ".pristine", f, fs::copy_options::overwrite_existing);
  }
};

// Node node's replies: each its own, as different callers' are.
std::string ReplyFile(const std::vector<std::string>& addressees, int count, int node) {
  std::vector<testing::Reply> replies;
  replies.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    testing::Reply r;
    r.conference = std::to_string(kBaseConference);
    r.to = addressees.empty() ? "ALL" : addressees[static_cast<std::size_t>(i) % addressees.size()];
    r.subject = "Node " + std::to_string(node) + " reply " + std::to_string(i + 1);
    r.lines = {"A reply of one text block, number " + std::to_string(i + 1) + "."};
    replies.push_back(std::move(r));
  }
  return testing::ReplyFileBytes(replies);
}

DoorsHost MakeHost(const std::string& root, int doors, const std::function<std::string(int)>& reply_file,
                   const std::vector<hostsim::SimUser>& users) {
  RemoveTree(root);
  MakeTree(root);
  sample::WriteSampleNode(root);
  if (!users.empty()) sample::WriteSampleUsers(root, users);
  sample::SetCallerPageLength(root, 0);  // the callers wait for the total alone
  DoorsHost h;
  h.root = root;
  h.configs.push_back(sample::kConfigPath);
  for (int n = 2; n <= doors; ++n) {
    const std::string config = sample::AddSampleNode(root, n);
    if (config.empty()) throw std::runtime_error("cannot add node " + std::to_string(n));
    h.configs.push_back(config);
  }
  // The copy protocol: the batch runs in the work directory, the packet
  // waits one directory up, in the node's.
  hostsim::WriteBytes(sample::SamplePath(root, sample::kProtocolListPath),
                      hostsim::ProtocolListFile({{sample::kProtocolLetter, '0', "Copy", "cp @FILE@ ..",
                                                  "cp ../@FILE@ @FILE@"}}));
  for (int n = 1; n <= doors; ++n)
    if (!testing::ZipPacket(root + "/BBS/NODE" + std::to_string(n) + "/SATDEMO.REP",
                            {{"SATDEMO.MSG", reply_file(n)}}, root + "/packet" + std::to_string(n)))
      throw std::runtime_error("zip failed");
  h.base = sample::SamplePath(root, sample::kConferences[kBaseConference].MessagePath);
  h.Save();
  return h;
}

void Require(bool ok, const std::string& what, const PtyCaller& caller) {
  if (ok) return;
  std::string tail = caller.output();
  if (tail.size() > 1500) tail = tail.substr(tail.size() - 1500);
  throw std::runtime_error(what + "; the caller last saw: " + tail);
}

// One caller at the command prompt of the door on node config.
class DoorCall {
 public:
  DoorCall(const BenchOptions& o, const DoorsHost& h, const std::string& config) {
    Require(caller_.ok() && caller_.Start({o.satchel_binary, config},
                                          {"SATCHEL_CONSOLE=none", "SATCHEL_LINK=stdio", "SATCHEL_DRIVE_C=" + h.root},
                                          h.root + "/DOORS/SATCHEL"),
            "cannot start the door", caller_);
    Require(caller_.Expect(kPrompt, kPromptWait), "no prompt", caller_);
    caller_.TakeOutput();
  }
  // U, up to the total; its time from U typed.
  double Upload() {
    const Clock::time_point start = Clock::now();
    Require(caller_.Send("U\r"), "line gone", caller_);
    Require(caller_.Expect(kImported, kImportWait), "no total", caller_);
    const double t = SecondsSince(start);
    const std::string out = caller_.output();
    const std::size_t at = out.rfind("A total of ");
    imported = at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 11);
    return t;
  }
  void Goodbye() {
    caller_.AnswerEnter(kPrompt, kPromptWait);
    caller_.Send("G\r");
    caller_.WaitExit(PtyCaller::Ms(30000));
  }
  int imported = 0;

 private:
  PtyCaller caller_;
};

struct Pass {
  double seconds = 0;  // at once: the wall time; one after another: the sum
  int refused = 0;     // replies not imported
};

// Every door of the host at its prompt, then all uploading at once (the
// wall time from the start to the last total) or one after another (the
// sum of their times).
Pass RunDoors(const BenchOptions& o, const DoorsHost& h, bool at_once, int per_door) {
  h.Restore();
  // The doors start side by side: each start-up takes about a second.
  std::vector<std::unique_ptr<DoorCall>> calls(h.configs.size());
  {
    std::vector<std::string> errors(calls.size());
    std::vector<std::thread> starting;
    for (std::size_t i = 0; i < calls.size(); ++i)
      starting.emplace_back([&, i] {
        try {
          calls[i] = std::make_unique<DoorCall>(o, h, h.configs[i]);
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    for (std::thread& t : starting) t.join();
    for (const std::string& e : errors)
      if (!e.empty()) throw std::runtime_error(e);
  }
  Pass pass;
  if (at_once) {
    std::barrier go(static_cast<std::ptrdiff_t>(calls.size()) + 1);
    std::vector<std::string> errors(calls.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < calls.size(); ++i)
      threads.emplace_back([&, i] {
        go.arrive_and_wait();
        try {
          calls[i]->Upload();
        } catch (const std::exception& e) {
          errors[i] = e.what();
        }
      });
    go.arrive_and_wait();
    const Clock::time_point start = Clock::now();
    for (std::thread& t : threads) t.join();
    pass.seconds = SecondsSince(start);
    for (const std::string& e : errors)
      if (!e.empty()) throw std::runtime_error(e);
  } else {
    for (auto& c : calls) pass.seconds += c->Upload();
  }
  // The logoffs side by side too: each pauses a few seconds.
  std::vector<std::thread> leaving;
  for (auto& c : calls) {
    pass.refused += per_door - c->imported;
    leaving.emplace_back([&c] { c->Goodbye(); });
  }
  for (std::thread& t : leaving) t.join();
  return pass;
}

Row DoorsRow(const BenchOptions& o, const char* name, int doors, double goal, const char* goal_text) {
  Row row{name, "s"};
  row.floor_name = "the same " + std::to_string(doors) + " imports one after another";
  row.goal_text = goal_text;
  row.goal = goal;
  const std::string root = o.node.Scratch() + "/doors" + std::to_string(doors);
  const DoorsHost h = MakeHost(root, doors, [](int n) { return ReplyFile({}, kRepliesPerDoor, n); }, {});
  std::vector<double> together, apart;
  int refused = 0;
  for (int run = 0; run < o.runs; ++run) {
    const Pass a = RunDoors(o, h, true, kRepliesPerDoor);
    const Pass b = RunDoors(o, h, false, kRepliesPerDoor);
    together.push_back(a.seconds);
    apart.push_back(b.seconds);
    refused += a.refused + b.refused;
  }
  RemoveTree(root);
  row.satchel = Median(together);
  row.floor = Median(apart);
  row.runs = o.runs;
  row.refused = refused;
  row.note = std::to_string(doors) + " doors x " + std::to_string(kRepliesPerDoor) +
             " replies into one base, cp as the protocol; replies refused in all runs: " + std::to_string(refused) +
             " (goal 0)";
  return row;
}

}  // namespace

Row EightDoorsRow(const BenchOptions& o) {
  return DoorsRow(o, "8 Eight doors x 1,250 replies, one base", 8, 1.5, "<= 1.5");
}

Row FifteenDoorsRow(const BenchOptions& o) {
  return DoorsRow(o, "9 Fifteen doors x 1,250 replies, one base", 15, 2, "<= 2, 0 refused");
}

Row AddresseeRow(const BenchOptions& o) {
  Row row{"10 1,000 addressees, 100,000 users", "s"};
  row.floor_name = "the same import with 10 users";
  row.goal_text = "<= 1.5";
  row.goal = 1.5;
  // Names spread over every letter, so that each index file is read; the
  // addressees are among the first users of each letter.
  std::vector<hostsim::SimUser> many, few;
  std::vector<std::string> addressees;
  constexpr int kUsers = 100000 - 3;  // beside the sample's three
  constexpr int kFewExtra = 10 - 3;
  for (int i = 0; i < kUsers; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%cUSER %06d", 'A' + i % 26, i);
    // Record numbers are 16 bits: past the last, they wrap onto earlier users.
    const auto record = static_cast<std::uint16_t>(4 + i % 60000);
    many.push_back({name, record, 0});
    if (i < kFewExtra) few.push_back({name, record, 0});
    if (i < kAddressees) addressees.push_back(name);
  }
  const auto reply = [&](int n) { return ReplyFile(addressees, kAddressees, n); };
  const DoorsHost big = MakeHost(o.node.Scratch() + "/users-many", 1, reply, many);
  const DoorsHost small = MakeHost(o.node.Scratch() + "/users-few", 1, reply, few);
  std::vector<double> with_many, with_few;
  for (int run = 0; run < std::max(o.runs, 9); ++run) {
    with_many.push_back(RunDoors(o, big, false, kAddressees).seconds);
    with_few.push_back(RunDoors(o, small, false, kAddressees).seconds);
  }
  RemoveTree(big.root);
  RemoveTree(small.root);
  row.satchel = Median(with_many);
  row.floor = Median(with_few);
  row.runs = static_cast<int>(with_many.size());
  row.note = "one door, U typed to the total; 1,000 replies, each to another user";
  return row;
}

}  // namespace satchel::bench
