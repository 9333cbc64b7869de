// satchel-soak DIR SATCHEL: eight nodes of one host, a caller on each in a
// loop doing D, U (every reply tagged) and G, with faults at random points:
// hang-ups, SIGTERM, SIGHUP, SIGKILL, a caller who stops reading, and
// SIGKILL at the base's write points (SATCHEL_TEST_KILL_AT). After every
// call the bases, the caller's pointers, the door's session and its work
// directory are checked. SOAK_MINUTES sets the length (default 2).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mkbbs/sample_node.h"
#include "mkbbs/sim_door_files.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_lists.h"
#include "soak/soak_checks.h"
#include "support/pty_caller.h"
#include "support/reply_packet.h"

namespace satchel::soak {
namespace {

namespace fs = std::filesystem;
using test::PtyCaller;
using Ms = PtyCaller::Ms;
using SteadyClock = std::chrono::steady_clock;

constexpr int kNodes = 8;
constexpr int kConferences[] = {1, 3};  // the caller is registered in both
constexpr long kEmptyAbove = 4000;       // messages a base holds before the soak empties it
constexpr char kPrompt[] = " Command? ";

enum class Fault { None, HangUp, Term, Hup, Kill, StopsReading, KillBeforeBlocks, KillBeforeIndex, KillBeforeHeader };
const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None: return "none";
    case Fault::HangUp: return "hang-up";
    case Fault::Term: return "SIGTERM";
    case Fault::Hup: return "SIGHUP";
    case Fault::Kill: return "SIGKILL";
    case Fault::StopsReading: return "caller stops reading";
    case Fault::KillBeforeBlocks: return "SIGKILL before the blocks";
    case Fault::KillBeforeIndex: return "SIGKILL between blocks and index";
    case Fault::KillBeforeHeader: return "SIGKILL between index and header";
  }
  return "?";
}
const char* KillSetting(Fault f) {
  switch (f) {
    case Fault::KillBeforeBlocks: return "blocks";
    case Fault::KillBeforeIndex: return "index";
    case Fault::KillBeforeHeader: return "header";
    default: return nullptr;
  }
}

struct Host {
  std::string root, satchel;
  std::vector<std::string> configs;
  std::mutex ledger_mutex;
  BaseLedger ledgers[2];
  Tally tally;
  std::string Base(int i) const { return sample::SamplePath(root, sample::kConferences[kConferences[i]].MessagePath); }
  std::string NodeDir(int n) const { return root + "/BBS/NODE" + std::to_string(n); }
};

std::string Tag(int node, long call, int reply) {
  return "SK" + std::to_string(node) + "-" + std::to_string(call) + "-" + std::to_string(reply);
}

// The replies of one call: a run to each conference, every To and
// Subject the reply's tag.
std::vector<std::pair<int, std::string>> Replies(std::mt19937& rng, int node, long call) {
  std::vector<std::pair<int, std::string>> out;
  const int count = std::uniform_int_distribution<int>(4, 60)(rng);
  const int split = std::uniform_int_distribution<int>(0, count)(rng);
  for (int i = 0; i < count; ++i) out.emplace_back(i < split ? 0 : 1, Tag(node, call, i));
  return out;
}

bool WritePacket(const Host& h, int node, const std::vector<std::pair<int, std::string>>& replies) {
  std::vector<testing::Reply> r;
  for (const auto& [base, tag] : replies) {
    testing::Reply one;
    one.conference = std::to_string(kConferences[base]);
    one.to = tag;
    one.subject = tag;
    one.lines = {"Soak reply " + tag + "."};
    r.push_back(one);
  }
  const std::string dir = h.NodeDir(node);
  fs::remove(dir + "/SATDEMO.REP");
  return testing::ZipPacket(dir + "/SATDEMO.REP", {{"SATDEMO.MSG", testing::ReplyFileBytes(r)}}, dir + "/packet");
}

// The D command through the copy protocol, up to the prompt again.
bool Download(PtyCaller& c) {
  return c.Send("D\r") && c.Expect("Do you want to download this packet? ", Ms(30000)) && c.Send("\r") &&
         c.Expect("(ENTER)=being transfer? ", Ms(30000)) && c.Send("\r") &&
         c.Expect("Re-send file (N, y)? ", Ms(30000)) && c.Send("N\r") && c.Expect(kPrompt, Ms(30000));
}

void Inflict(PtyCaller& c, Fault f) {
  switch (f) {
    case Fault::HangUp: c.HangUp(); break;
    case Fault::Term: ::kill(c.pid(), SIGTERM); break;
    case Fault::Hup: ::kill(c.pid(), SIGHUP); break;
    case Fault::Kill: ::kill(c.pid(), SIGKILL); break;
    default: break;
  }
}

// What the caller read about each reply: shown in the table, or named as
// not stored.
void Tell(Host& h, const std::string& sent, const std::vector<std::pair<int, std::string>>& replies,
          const long (&emptied_before)[2]) {
  static const std::regex colours("\x1B\\[[0-9;]*[A-Za-z]");
  const std::string out = std::regex_replace(sent, colours, "");
  long stored = 0, named = 0;
  std::lock_guard<std::mutex> hold(h.ledger_mutex);
  for (const auto& [base, tag] : replies) {
    if (h.ledgers[base].emptied != emptied_before[base]) {
      // The soak emptied the base while the call ran: what it stored may
      // be gone with the rest, so it is not held against the door.
      h.tally.Count("replies unchecked: base emptied during the call");
      continue;
    }
    const std::string padded = testing::Padded(tag, 25);
    const bool shown = out.find("  " + padded + "  " + padded + "\r\n") != std::string::npos;
    const bool refused = out.find(padded + "  not stored: ") != std::string::npos;
    if (shown && refused) h.tally.Violation(tag + " both shown stored and named as not stored");
    if (shown) h.ledgers[base].stored.insert(tag), ++stored;
    if (refused) h.ledgers[base].named.insert(tag), ++named;
  }
  h.tally.Count("replies reported stored", stored);
  h.tally.Count("replies named not stored", named);
}

void CheckAfterCall(Host& h, int node, pid_t door) {
  // Children that the door's end did not take with it.
  std::vector<pid_t> left = LeftInSession(door);
  for (int i = 0; i < 40 && !left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = LeftInSession(door);
  }
  for (pid_t p : left) {
    h.tally.Violation("node " + std::to_string(node) + ": process " + std::to_string(p) + " outlived its door");
    ::kill(p, SIGKILL);
  }
  long high[2] = {-1, -1};
  for (int b = 0; b < 2; ++b) {
    std::lock_guard<std::mutex> hold(h.ledger_mutex);
    high[b] = CheckBase(h.Base(b), h.ledgers[b], h.tally, kEmptyAbove);
  }
  const auto image = hostsim::ReadBytes(h.NodeDir(node) + "/USERS.SYS");
  if (image) {
    const hostsim::DoorUserConferences conf = hostsim::ReadDoorUserConferences(*image);
    for (int b = 0; b < 2; ++b) {
      const auto c = static_cast<std::size_t>(kConferences[b]);
      if (high[b] >= 0 && c < conf.pointers.size() && conf.pointers[c] > high[b])
        h.tally.Violation("node " + std::to_string(node) + ": pointer " + std::to_string(conf.pointers[c]) +
                          " past High " + std::to_string(high[b]) + " of conference " + std::to_string(c));
    }
  }
}

void OneCall(Host& h, int node, long call, std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 14);
  const int roll = pick(rng);
  const Fault fault = roll < 7 ? Fault::None : static_cast<Fault>(roll - 6);
  const auto replies = Replies(rng, node, call);
  // The caller comes back as new each time: the session files the host
  // wrote for the first call, not the minutes the calls before used up.
  for (const char* f : {"/PCBOARD.SYS", "/USERS.SYS"})
    fs::copy_file(h.NodeDir(node) + f + ".first", h.NodeDir(node) + f, fs::copy_options::overwrite_existing);
  if (!WritePacket(h, node, replies)) {
    h.tally.Violation("node " + std::to_string(node) + ": zip failed");
    return;
  }
  std::vector<std::string> env = {"SATCHEL_CONSOLE=none", "SATCHEL_LINK=stdio", "SATCHEL_DRIVE_C=" + h.root};
  if (const char* k = KillSetting(fault)) {
    // The first or second time the import reaches the point.
    env.push_back(std::string("SATCHEL_TEST_KILL_AT=") + k + ":" + std::to_string(1 + pick(rng) % 2));
  }
  long emptied_before[2];
  {
    std::lock_guard<std::mutex> hold(h.ledger_mutex);
    for (int b = 0; b < 2; ++b) emptied_before[b] = h.ledgers[b].emptied;
  }
  PtyCaller c;
  if (!c.ok() || !c.Start({h.satchel, h.configs[static_cast<std::size_t>(node - 1)]}, env, h.root + "/DOORS/SATCHEL") ||
      !c.Expect(kPrompt, Ms(30000))) {
    h.tally.Violation("node " + std::to_string(node) + ": no prompt: " + c.output().substr(0, 300));
    c.WaitExit(Ms(5000));
    return;
  }
  const pid_t door = c.pid();
  h.tally.Count("calls");
  h.tally.Count(std::string("fault: ") + FaultName(fault));

  // Signals and hang-ups strike during D or during U, at a random moment.
  const bool during_download = pick(rng) % 3 == 0;
  const Ms delay(std::uniform_int_distribution<int>(0, 400)(rng));
  const bool signalled = fault == Fault::HangUp || fault == Fault::Term || fault == Fault::Hup || fault == Fault::Kill;
  bool ended = false;
  if (signalled && during_download) {
    c.Send("D\r");
    c.ReadFor(delay);
    Inflict(c, fault);
    ended = true;
  } else if (pick(rng) % 2 == 0 && !Download(c)) {
    h.tally.Violation("node " + std::to_string(node) + ": D did not come back to the prompt: " +
                      c.output().substr(c.output().size() > 600 ? c.output().size() - 600 : 0));
    ended = true;
  }
  if (!ended) {
    c.TakeOutput();
    c.Send("U\r");
    if (signalled) {
      c.ReadFor(delay);
      Inflict(c, fault);
    } else if (fault == Fault::StopsReading) {
      std::this_thread::sleep_for(Ms(1500) + delay);
      c.HangUp();
    } else if (c.Expect(" messages have been imported.", Ms(60000)) && c.AnswerEnter(kPrompt, Ms(30000))) {
      c.Send("G\r");
    } else if (KillSetting(fault) == nullptr) {
      h.tally.Violation("node " + std::to_string(node) + ": U did not finish: " +
                        c.output().substr(c.output().size() > 400 ? c.output().size() - 400 : 0));
    }
  }
  const int status = c.WaitExit(Ms(60000));
  if (status < 0) h.tally.Violation("node " + std::to_string(node) + ": the door did not end");
  Tell(h, c.output(), replies, emptied_before);
  CheckAfterCall(h, node, door);
  // A door that ended by its own means leaves its work directory empty; a
  // killed one cannot, and the next D or U empties it before it starts.
  const bool killed = fault == Fault::Kill || KillSetting(fault) != nullptr;
  const std::vector<std::string> leftovers = FilesIn(h.NodeDir(node) + "/WORK");
  if (!killed && !leftovers.empty())
    h.tally.Violation("node " + std::to_string(node) + ": work directory holds " + leftovers.front() +
                      " after a call that ended with " + FaultName(fault));
  if (killed && !leftovers.empty()) h.tally.Count("work directories left by a killed door");
  fs::remove(h.NodeDir(node) + "/SATDEMO.QWK");
}

int Run(const std::string& dir, const std::string& satchel, double minutes) {
  Host h;
  h.root = fs::absolute(dir).string();
  h.satchel = fs::canonical(satchel).string();
  fs::remove_all(h.root);
  fs::create_directories(h.root);
  sample::WriteSampleNode(h.root);
  sample::SetCallerPageLength(h.root, 0);  // the callers wait for the total alone
  h.configs.push_back(sample::kConfigPath);
  for (int n = 2; n <= kNodes; ++n) h.configs.push_back(sample::AddSampleNode(h.root, n));
  for (int n = 1; n <= kNodes; ++n)
    for (const char* f : {"/PCBOARD.SYS", "/USERS.SYS"})
      fs::copy_file(h.NodeDir(n) + f, h.NodeDir(n) + f + ".first");
  // The copy protocol both ways, from and to the node's directory.
  hostsim::WriteBytes(sample::SamplePath(h.root, sample::kProtocolListPath),
                      hostsim::ProtocolListFile({{sample::kProtocolLetter, '0', "Copy", "cp @FILE@ ..",
                                                  "cp ../@FILE@ @FILE@"}}));
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double, std::ratio<60>>(minutes));
  std::vector<std::thread> callers;
  for (int n = 1; n <= kNodes; ++n)
    callers.emplace_back([&, n] {
      std::mt19937 rng(static_cast<unsigned>(std::random_device{}()) ^ static_cast<unsigned>(n));
      for (long call = 1; SteadyClock::now() < deadline; ++call) OneCall(h, n, call, rng);
    });
  for (std::thread& t : callers) t.join();
  std::printf("soak: %d nodes for %.1f minutes on %s\n", kNodes, minutes, h.root.c_str());
  h.tally.Print();
  const long violations = h.tally.violations();
  if (violations == 0) fs::remove_all(h.root);
  return violations == 0 ? 0 : 1;
}

}  // namespace
}  // namespace satchel::soak

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: satchel-soak DIR SATCHEL_BINARY   (SOAK_MINUTES sets the length)\n");
    return 2;
  }
  const char* m = std::getenv("SOAK_MINUTES");
  const double minutes = m != nullptr && std::atof(m) > 0 ? std::atof(m) : 2.0;
  ::signal(SIGPIPE, SIG_IGN);
  return satchel::soak::Run(argv[1], argv[2], minutes);
}
