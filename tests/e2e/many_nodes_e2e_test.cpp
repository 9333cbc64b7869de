// Eight nodes of one host at once: eight doors, each with its own caller
// and node directory, upload reply packets into the same conferences at
// the same time. The shared bases and the shared caller log must come out
// as if the uploads had run one after the other, and no door gives up on a
// base that the others keep busy.
#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <thread>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"
#include "e2e/upload_session.h"

namespace satchel::e2e {
namespace {

using ManyNodesE2e = NodeTest;

constexpr int kNodes = 8;
// Runs of ten replies, alternating between the two conferences, so that
// every door locks and finishes each base twice.
constexpr int kRunsPerNode = 4;
constexpr int kRunLength = 10;
constexpr int kRepliesPerNode = kRunsPerNode * kRunLength;
constexpr auto kImportDone = std::chrono::seconds(90);
// 1,000 replies of three blocks: about 384 kB, two pieces of the import.
constexpr int kRepliesIntoOneBase = 1000;

std::string Subject(int node, int reply) { return "N" + std::to_string(node) + " R" + std::to_string(reply); }

std::vector<TestReply> RepliesOfNode(int node) {
  std::vector<TestReply> replies;
  for (int i = 0; i < kRepliesPerNode; ++i) {
    TestReply r;
    r.conference = (i / kRunLength) % 2 == 0 ? kRegisteredConf : kProgrammingConf;
    r.subject = Subject(node, i);
    r.lines = {"Reply " + std::to_string(i) + " from node " + std::to_string(node) + "."};
    replies.push_back(r);
  }
  return replies;
}

// One caller's whole session; empty when it went as it should. Every
// reply must be imported, none refused.
std::string CallOnNode(const SampleNode& node, int n, const std::string& config, std::barrier<>& all_ready,
                       const std::vector<TestReply>& replies) {
  CallerDir dir;
  const std::string packet = WriteReplyPacket(dir.path(), replies);
  PtyCaller caller;
  const bool started = !packet.empty() &&
                       StartDoorOn(node, caller, config, node.root() + "/screen" + std::to_string(n) + ".txt");
  const bool prompted = started && caller.Expect(kPromptText);
  const bool ready = prompted && caller.Send("U\r") && caller.Expect(kStartSending);
  // Every door waits for its packet before any caller starts sending.
  all_ready.arrive_and_wait();
  if (!ready) {
    // Which step failed, and how the door ended, for a failure seen once in a while under load.
    const std::string step = !started ? "not started" : !prompted ? "no prompt" : "no transfer";
    const int status = caller.WaitExit();
    return "node " + std::to_string(n) + " not ready (" + step + ", exit " + std::to_string(status) + "): " +
           caller.output();
  }
  if (caller.RunOnCallerSide({"sz", "-q", packet}, dir.path()) != 0) return "node " + std::to_string(n) + ": sz failed";
  const std::string total = "A total of " + std::to_string(replies.size()) + " messages have been imported.";
  if (!caller.Expect(total, kImportDone) || !caller.Expect("Press (Enter) ") || !caller.AnswerEnter(kPromptText, std::chrono::seconds(30)) ||
      !caller.Send("G\r"))
    return "node " + std::to_string(n) + ": " + caller.output();
  for (const char* refusal : {"Unable to LOCK", "base locked", "not stored"})
    if (caller.output().find(refusal) != std::string::npos)
      return "node " + std::to_string(n) + " refused replies: " + caller.output();
  const int status = caller.WaitExit();
  return status == 0 ? "" : "node " + std::to_string(n) + " ended with " + std::to_string(status);
}

// The replies of every node, each stored exactly once and numbered in a row
// after what the base held; empty when so.
void ExpectEveryReplyOnceInNumberOrder(const SampleNode& node, int conf, std::int32_t high_before,
                                       const std::vector<std::vector<TestReply>>& by_node) {
  SCOPED_TRACE(sample::kConferences[conf].Name);
  const std::string path = BasePath(node, conf);
  EXPECT_EQ(BaseProblems(path), "");
  std::size_t wanted = 0;
  for (const auto& replies : by_node)
    for (const TestReply& r : replies) wanted += r.conference == conf;
  const hostsim::ReadBackBase base = hostsim::ReadMessageBaseBack(path);
  EXPECT_EQ(base.High, high_before + static_cast<std::int32_t>(wanted));
  std::map<std::string, int> stored;  // subject -> times
  std::vector<std::int32_t> numbers;
  for (const hostsim::ReadBackMessage& m : base.Messages) {
    if (m.Number <= high_before) continue;
    ++stored[m.Subject];
    numbers.push_back(m.Number);
  }
  ASSERT_EQ(numbers.size(), wanted);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(numbers[i], high_before + 1 + static_cast<std::int32_t>(i));
  for (const auto& replies : by_node)
    for (const TestReply& r : replies)
      if (r.conference == conf) {
        EXPECT_EQ(stored[r.subject], 1) << r.subject;
      }
}

// Every node's call at once, the results in node order.
std::vector<std::string> CallAtOnce(const SampleNode& node, const std::vector<std::vector<TestReply>>& by_node) {
  std::vector<std::string> configs = {sample::kConfigPath};
  for (int n = 2; n <= kNodes; ++n) configs.push_back(AddNode(node, n));
  std::barrier all_ready(kNodes);
  std::vector<std::string> results(kNodes);
  std::vector<std::thread> callers;
  for (int n = 1; n <= kNodes; ++n)
    callers.emplace_back(
        [&, n] { results[n - 1] = CallOnNode(node, n, configs[n - 1], all_ready, by_node[n - 1]); });
  for (std::thread& t : callers) t.join();
  return results;
}

TEST_F(ManyNodesE2e, EightDoorsUploadingAtOnceStoreEveryReplyOnceInNumberOrder) {
  // The callers wait for the total alone: their tables run without pauses.
  SetPageLength(node, 0);
  std::map<int, std::int32_t> high_before;
  for (int conf : {kRegisteredConf, kProgrammingConf})
    high_before[conf] = hostsim::ReadMessageBaseBack(BasePath(node, conf)).High;
  std::vector<std::vector<TestReply>> by_node;
  for (int n = 1; n <= kNodes; ++n) by_node.push_back(RepliesOfNode(n));

  for (const std::string& r : CallAtOnce(node, by_node)) EXPECT_EQ(r, "");
  for (int conf : {kRegisteredConf, kProgrammingConf})
    ExpectEveryReplyOnceInNumberOrder(node, conf, high_before[conf], by_node);

  // Each door's lines are whole in the shared caller log.
  const std::string log = ReadFile(node.CallerLog());
  EXPECT_EQ(log.size() % 64, 0u);
  int uploads = 0, logoffs = 0;
  for (std::size_t at = 0; at + 64 <= log.size(); at += 64) {
    const std::string line = log.substr(at, 64);
    EXPECT_EQ(line.substr(62), "\r\n") << "line at " << at;
    uploads += line.rfind("      Messages Uploaded to Satchel: " + std::to_string(kRepliesPerNode) + " ", 0) == 0;
    logoffs += line.find(" JOHN SAMPLE Off Normally") != std::string::npos;
  }
  EXPECT_EQ(uploads, kNodes);
  EXPECT_EQ(logoffs, kNodes);
}

// Enough replies that each door's import takes several pieces, each under
// a lock of its own, all into one base: every door waits its turns and
// refuses nothing.
TEST_F(ManyNodesE2e, EightDoorsIntoOneBaseRefuseNothing) {
  SetPageLength(node, 0);
  const std::int32_t high_before = hostsim::ReadMessageBaseBack(BasePath(node, kRegisteredConf)).High;
  std::vector<std::vector<TestReply>> by_node;
  for (int n = 1; n <= kNodes; ++n) {
    std::vector<TestReply> replies;
    for (int i = 0; i < kRepliesIntoOneBase; ++i) {
      TestReply r;
      r.conference = kRegisteredConf;
      r.subject = Subject(n, i);
      r.lines = {"Reply " + std::to_string(i) + " from node " + std::to_string(n) + ".",
                 std::string(200, 'x')};  // three blocks
      replies.push_back(r);
    }
    by_node.push_back(std::move(replies));
  }
  for (const std::string& r : CallAtOnce(node, by_node)) EXPECT_EQ(r, "");
  ExpectEveryReplyOnceInNumberOrder(node, kRegisteredConf, high_before, by_node);
}

}  // namespace
}  // namespace satchel::e2e
