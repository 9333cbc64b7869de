// satchel-bench: the large bench node, timing helpers, and the rows of the
// table that `make bench` prints (the door beside its floor, same run).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace satchel::bench {

// ---- the bench node (drive C of a host with 20 conferences)

// Bump when the node's contents change: a cached node with another stamp is
// written anew.
inline constexpr char kNodeStamp[] = "bench-node 4";

// Conferences 0-7: the packet of row 1 (4,000 messages each, 1-20 blocks).
inline constexpr int kExportConferences = 8;
inline constexpr int kExportPerConference = 4000;
// Conferences 8-15: the filtered scan (25,000 each, one in a thousand to the caller).
inline constexpr int kFilterFirst = 8;
inline constexpr int kFilterConferences = 8;
inline constexpr int kFilterPerConference = 25000;
inline constexpr int kToCallerEvery = 1000;
// Conferences 16-19: the bases the replies go into.
inline constexpr int kReplyFirst = 16;
inline constexpr int kReplyConferences = 4;
inline constexpr int kRepliesInPacket = 10000;
inline constexpr int kReplyRun = 50;  // replies to one conference in a row
inline constexpr int kConferenceCount = 20;
inline constexpr int kSmallExport = 1000;

inline constexpr std::int16_t kMessageLimit = 32767;
// The rate table of the configuration is 32767 for every rate, and 14400
// is its fastest rate, so the daily limit lets 32,000 through.
inline constexpr char kBenchConnectSpeed[] = "14400";
inline constexpr std::int16_t kBenchMinutes = 900;
// The big listing's last-visit date: entries dated from then on are new.
inline constexpr char kListingVisit[] = "260101";

struct NodePaths {
  std::string root;  // drive C
  std::string Base(int conference) const;      // native path of a message file
  std::string PristineReplyBase(int conference) const;
  std::string ReplyFile() const;   // the REP's message file
  std::string Listing() const;     // the 100 MB file-directory listing
  std::string Scratch() const;     // output of the in-process rows
  std::string DoorDir() const;
  std::string Stamp() const;
};

// Writes the node unless a node with the current stamp is there already.
// Returns false (with a message) when it could not be written.
bool EnsureBenchNode(const NodePaths& node, bool& made);

// The files a door session writes back (USERS.SYS, PCBOARD.SYS), saved
// before the rows that start the door and put back after them; a copy left
// by a bench that was killed is put back here.
std::vector<std::string> DoorWrittenFiles(const NodePaths& node);
void RestoreLeftoverDoorFiles(const NodePaths& node);

// ---- timing

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start);
double Median(std::vector<double> values);

// Runs argv (found on PATH) with stdout to stdout_path (empty: /dev/null),
// waits for it and returns its wall time; usage gets its rusage. Throws
// std::runtime_error when it cannot start or fails.
double RunTimed(const std::vector<std::string>& argv, const std::string& stdout_path = "",
                struct rusage* usage = nullptr, const std::string& cwd = "");

// Reads every file once so both sides of a row start from the page cache.
void WarmFiles(const std::vector<std::string>& paths);
long long FileSize(const std::string& path);
void RemoveTree(const std::string& path);
void MakeTree(const std::string& path);

// ---- the rows

struct Row {
  Row(std::string name, std::string unit) : name(std::move(name)), unit(std::move(unit)) {}
  std::string name;
  std::string unit;          // "s" or "MB"
  double satchel = 0;        // median
  double floor = 0;          // median; 0 when the goal is absolute
  std::string floor_name = "-";
  std::string goal_text;     // "<= 1.3"
  double goal = 0;           // ratio limit, or the absolute limit
  bool absolute = false;     // goal on the satchel figure itself
  std::string note;
  int runs = 0;              // the runs the medians are of; 0 when the row is not a series
  int refused = 0;           // replies a row of imports saw refused (goal 0)
  bool ok() const { return refused == 0 && (absolute ? satchel <= goal : floor > 0 && satchel / floor <= goal); }
};

struct BenchOptions {
  NodePaths node;
  std::string satchel_binary;
  std::string self;  // this program, for the memory row's child runs
  int runs = 5;
};

Row ExportRow(const BenchOptions& o);
Row FilteredScanRow(const BenchOptions& o);
Row ImportRow(const BenchOptions& o);
Row NewFilesRow(const BenchOptions& o);
Row WholeDownloadRow(const BenchOptions& o);
Row IdleRow(const BenchOptions& o);
Row MemoryRow(const BenchOptions& o);
Row EightDoorsRow(const BenchOptions& o);
Row FifteenDoorsRow(const BenchOptions& o);
Row AddresseeRow(const BenchOptions& o);

// The child of the memory row: one export of at most `limit` messages.
int ExportOnce(const NodePaths& node, int limit, const std::string& out_dir);

void PrintTable(const std::vector<Row>& rows, int runs);

}  // namespace satchel::bench
