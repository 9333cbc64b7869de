// The rows that run the real door with a caller on a pty: a whole D with
// ZMODEM against zip plus sz alone, and the idle door at its prompt.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bench/bench_session.h"
#include "host/conference_table.h"
#include "mkbbs/sample_node.h"
#include "packet/download_steps.h"
#include "platform/files.h"
#include "support/pty_caller.h"

namespace satchel::bench {

namespace fs = std::filesystem;
using test::PtyCaller;
using namespace std::chrono_literals;

namespace {

// These must match the door's output exactly, since Expect waits for them and the next key is sent
// only once one has come. A prompt reworded in the door makes the wait run out and Require throw.
constexpr char kPrompt[] = " Command? ";
constexpr char kConfirm[] = "Do you want to download this packet? ";
constexpr char kTransferPrompt[] = "(ENTER)=being transfer? ";
constexpr char kResend[] = "Re-send file (N, y)? ";
// Five minutes, for start-up and whole transfers, which take far longer than the step from one
// prompt to the next.
constexpr PtyCaller::Ms kLong{300000};
// A prompt that has not come after this long will not come.
constexpr PtyCaller::Ms kPromptWait{15000};

// Throws with the last 1,500 bytes the caller saw, which usually show where the dialogue stopped.
// In the door half of WholeDownloadRow the exception is caught and costs one run; in the floor
// half and in IdleRow it ends the row.
void Require(bool ok, const std::string& what, const PtyCaller& caller) {
  if (ok) return;
  std::string tail = caller.output();
  if (tail.size() > 1500) tail = tail.substr(tail.size() - 1500);
  throw std::runtime_error(what + "; the caller last saw: " + tail);
}

// The config path is the same for each node. What sets the nodes apart is root, which
// SATCHEL_DRIVE_C gives the door as its drive C, so several doors can run at once on separate
// trees.
bool StartDoor(PtyCaller& caller, const BenchOptions& o, const std::string& root, const std::string& door_dir) {
  return caller.Start({o.satchel_binary, sample::kConfigPath},
                      {"SATCHEL_CONSOLE=none", "SATCHEL_LINK=stdio", "SATCHEL_DRIVE_C=" + root}, door_dir);
}

// Keeps the files a session writes back, and puts them back before each run.
class NodeFiles {
 public:
  // Overwrites an existing .bench copy without asking. After a run that was cut short that copy is
  // the good one, so RestoreLeftoverDoorFiles has to run before an object of this class is made.
  explicit NodeFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& p : paths_) fs::copy_file(p, p + ".bench", fs::copy_options::overwrite_existing);
  }
  void Restore() const {
    for (const std::string& p : paths_) fs::copy_file(p + ".bench", p, fs::copy_options::overwrite_existing);
  }
  // Restores first and removes the copies after, so the files also come back when an exception
  // unwinds the row. A killed process never gets here and leaves its .bench files behind.
  ~NodeFiles() {
    Restore();
    for (const std::string& p : paths_) fs::remove(p + ".bench");
  }

 private:
  std::vector<std::string> paths_;
};

// utime + stime of a process in seconds, from the scheduler's nanoseconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  // The first field of schedstat is the time spent on the CPU, so 2500000000 gives 2.5. The fields
  // after it are not read.
  long long ns = -1;
  if (!(in >> ns)) return -1;
  return static_cast<double>(ns) / 1e9;
}

}  // namespace

// The one list that both NodeFiles and RestoreLeftoverDoorFiles work from. A further file that the
// door writes back has to be added here, or runs would start from different nodes.
std::vector<std::string> DoorWrittenFiles(const NodePaths& node) {
  const std::string node_dir = node.root + "/BBS/NODE1";
  return {node_dir + "/USERS.SYS", node_dir + "/PCBOARD.SYS"};
}

// Takes up the copies of a run that ended before ~NodeFiles. The copy is removed only after it has
// been put back, so a break between the two steps merely repeats the restore next time.
void RestoreLeftoverDoorFiles(const NodePaths& node) {
  for (const std::string& p : DoorWrittenFiles(node)) {
    if (!fs::exists(p + ".bench")) continue;
    fs::copy_file(p + ".bench", p, fs::copy_options::overwrite_existing);
    fs::remove(p + ".bench");
  }
}

// Each door run is followed by its floor run, so both sides meet the same state of the machine. A
// failed door run skips its floor too; a failure in the floor itself leaves the function.
Row WholeDownloadRow(const BenchOptions& o) {
  Row row{"5 Whole D, ZMODEM over a pty, 32,000", "s"};
  row.floor_name = "zip -q -j + sz -q alone";
  row.goal_text = "<= 1.2";
  row.goal = 1.2;
  const std::string root = o.node.root;
  const std::string received = o.node.Scratch() + "/received";
  const NodeFiles saved(DoorWrittenFiles(o.node));

  // The floor packs and sends the files the door puts in its packet.
  const std::string floor_files = o.node.Scratch() + "/floor-files";
  {
    // The scan runs in this process with floor_files as its work directory, so zip later gets the
    // files the scan wrote. The inner block ends the session before the first door starts.
    BenchSession b(o.node, floor_files);
    BuildScanList(b.s.host, b.s.caller.SecurityLevel);
    if (ScanConferences(b.s).outcome != ScanOutcome::Captured) throw std::runtime_error("no packet for the floor");
    for (const char* screen : {sample::kWelcomeFile, sample::kNewsFile, sample::kGoodbyeFile})
      fs::copy_file(platform::NativePath(screen), floor_files + "/" + fs::path(platform::NativePath(screen)).filename().string());
  }
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(floor_files)) files.push_back(e.path().string());
  // Both sides are warmed with the same list: the floor's input and the bases and indexes the door
  // scans. Neither then pays for the disk alone.
  std::vector<std::string> warm = files;
  for (int c = 0; c < kExportConferences; ++c) {
    warm.push_back(o.node.Base(c));
    warm.push_back(o.node.Base(c) + ".NDX");
  }

  // The packet sizes are those of the last run that got that far, not medians.
  long long door_packet = 0, floor_packet = 0;
  std::vector<double> door, floor, door_build, floor_build, door_send, floor_send;
  int failed_runs = 0;
  for (int run = 0; run < o.runs; ++run) {
    try {
      saved.Restore();
      // Emptied for each run, so that a packet from an earlier run cannot pass the size check
      // below.
      RemoveTree(received);
      MakeTree(received);
      WarmFiles(warm);
      PtyCaller caller;
      Require(caller.ok() && StartDoor(caller, o, root, o.node.DoorDir()), "cannot start the door", caller);
      // The clock starts after this first prompt, so the door's start-up is not part of the time.
      Require(caller.Expect(kPrompt, kLong), "no prompt", caller);
      const Clock::time_point start = Clock::now();
      Require(caller.Send("D\r"), "line gone", caller);
      Require(caller.Expect(kConfirm, kPromptWait), "no download question", caller);
      Require(caller.Send("\r"), "line gone", caller);
      Require(caller.Expect(kTransferPrompt, kPromptWait), "no transfer prompt", caller);
      // The build part runs from D typed to the transfer prompt; the send part starts after the
      // Enter that answers it and ends when rz does.
      door_build.push_back(SecondsSince(start));
      Require(caller.Send("\r"), "line gone", caller);
      const Clock::time_point sending = Clock::now();
      Require(caller.RunOnCallerSide({"rz", "-q", "-y"}, received, kLong) == 0, "rz failed", caller);
      door_send.push_back(SecondsSince(sending));
      Require(caller.Expect(kResend, kPromptWait), "no re-send prompt", caller);
      // The total stops at the re-send prompt. The sign-off below is untimed, but the wait for
      // exit matters: the door should be done with its files before the next run restores them.
      door.push_back(SecondsSince(start));
      caller.Send("N\r");
      caller.Expect(kPrompt, kLong);
      caller.Send("G\r");
      caller.WaitExit(PtyCaller::Ms(30000));
      // The packet may arrive under either of two names, so the second is tried when the first has
      // no size. Zero or less from both counts as nothing received.
      door_packet = FileSize(received + "/" + sample::kBbsId + ".QWK");
      if (door_packet <= 0) door_packet = FileSize(received + "/satdemo.qwk");
      if (door_packet <= 0) throw std::runtime_error("the caller received no packet");
    } catch (const std::runtime_error& e) {
      // A failed transfer is reported, not timed; the other runs go on.
      std::fprintf(stderr, "satchel-bench: whole D, run %d failed: %s\n", run + 1, e.what());
      ++failed_runs;
      continue;
    }
    {
      RemoveTree(received);
      MakeTree(received);
      const std::string zip = o.node.Scratch() + "/floor.zip";
      // zip adds to an archive that already exists, so an old one would change the work being
      // timed.
      fs::remove(zip);
      WarmFiles(warm);
      const Clock::time_point start = Clock::now();
      std::vector<std::string> argv{"zip", "-q", "-j", zip};
      argv.insert(argv.end(), files.begin(), files.end());
      RunTimed(argv);
      floor_build.push_back(SecondsSince(start));
      const Clock::time_point sending = Clock::now();
      PtyCaller sender;
      // sz gets a pty of its own with rz on the caller's side, so the floor's bytes cross the same
      // kind of line as the door's.
      Require(sender.ok() && sender.Start({"sz", "-q", zip}), "cannot start sz", sender);
      Require(sender.RunOnCallerSide({"rz", "-q", "-y"}, received, kLong) == 0, "rz failed", sender);
      sender.WaitExit(PtyCaller::Ms(30000));
      floor_send.push_back(SecondsSince(sending));
      floor.push_back(SecondsSince(start));
      floor_packet = FileSize(zip);
    }
  }
  if (door.empty()) throw std::runtime_error("every whole D failed");
  row.satchel = Median(door);
  row.floor = Median(floor);
  row.runs = static_cast<int>(door.size());
  char split[160];
  std::snprintf(split, sizeof split, "build+zip %.2f s vs %.2f s, send %.2f s vs %.2f s", Median(door_build),
                Median(floor_build), Median(door_send), Median(floor_send));
  row.note = "packet " + std::to_string(door_packet / 1000) + " kB, floor zip " + std::to_string(floor_packet / 1000) +
             " kB; from D typed to the re-send prompt; " + split;
  if (failed_runs > 0) row.note += "; " + std::to_string(failed_runs) + " door run(s) failed, not timed";
  return row;
}

// There is no floor here: the CPU seconds themselves are held against the goal. All doors share
// one ten-second wait, so more runs do not make the row much longer.
Row IdleRow(const BenchOptions& o) {
  Row row{"6 Idle at the prompt for 10 s (CPU)", "s"};
  row.goal_text = "<= 0.05 s";
  row.goal = 0.05;
  row.absolute = true;
  // The doors wait side by side, each on a sample node of its own.
  std::vector<std::string> roots;
  std::vector<std::unique_ptr<PtyCaller>> callers;
  for (int i = 0; i < o.runs; ++i) {
    const std::string root = o.node.Scratch() + "/idle" + std::to_string(i);
    RemoveTree(root);
    MakeTree(root);
    sample::WriteSampleNode(root);
    roots.push_back(root);
    auto caller = std::make_unique<PtyCaller>();
    Require(caller->ok() && StartDoor(*caller, o, root, root + "/DOORS/SATCHEL"), "cannot start the door", *caller);
    callers.push_back(std::move(caller));
  }
  std::vector<double> before;
  for (auto& c : callers) {
    Require(c->Expect(kPrompt, kLong), "no prompt", *c);
    // Takes in what still follows the prompt, so that the work of finishing the screen is not
    // counted as idling.
    c->ReadFor(300ms);
  }
  // Read only after every door has reached its prompt. The order matches callers, as the
  // subtraction after the sleep pairs the two by index.
  for (auto& c : callers) before.push_back(CpuSeconds(c->pid()));
  std::this_thread::sleep_for(10s);
  std::vector<double> used;
  for (std::size_t i = 0; i < callers.size(); ++i) used.push_back(CpuSeconds(callers[i]->pid()) - before[i]);
  for (auto& c : callers) {
    // The doors must have ended before their trees are removed below, as they run inside them.
    c->HangUp();
    c->WaitExit(PtyCaller::Ms(30000));
  }
  for (const std::string& r : roots) RemoveTree(r);
  row.satchel = Median(used);
  row.note = std::to_string(o.runs) + " doors side by side, /proc schedstat";
  return row;
}

}  // namespace satchel::bench
