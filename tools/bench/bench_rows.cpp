// The in-process rows: export, filtered scan, import, new-files scan and
// the memory of an export, each beside its floor in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <stdexcept>

#include "bench/bench_session.h"
#include "common/bytes.h"
#include "formats/buffered_writer.h"
#include "formats/reply_fingerprints.h"
#include "host/conference_table.h"
#include "packet/download_steps.h"
#include "packet/new_files_scan.h"
#include "reply/reply_upload.h"
#include "session/startup.h"
#include "support/reply_import.h"

namespace satchel::bench {

namespace fs = std::filesystem;

// The members are built in the order of their declaration, and s comes last because it is given
// the other three. The drive variable is set before StartUp, which needs it to find the C: path.
// Both the variable and the current directory belong to the whole process and stay changed after
// the session is gone.
BenchSession::BenchSession(const NodePaths& node, const std::string& work_dir)
    : console(platform::LocalConsole::Headless()), s(clock, link, *console) {
  ::setenv("SATCHEL_DRIVE_C", node.root.c_str(), 1);
  fs::current_path(node.DoorDir());
  StartUp(s, "C:\\DOORS\\SATCHEL\\SATCHEL.CFG");
  RemoveTree(work_dir);
  MakeTree(work_dir);
  // Set after StartUp, so that the start-up's own configuration cannot replace it.
  s.config.WorkDirectory = work_dir;
}

namespace {

// Shared by the rows. BenchSession empties it each time, so anything a run needs there has to be
// put in after the session is made.
std::string Work(const BenchOptions& o) { return o.node.Scratch() + "/work"; }
std::string FloorDir(const BenchOptions& o) { return o.node.Scratch() + "/floor"; }

void FreshDir(const std::string& dir) {
  RemoveTree(dir);
  MakeTree(dir);
}

// With first 0, count 8 and with_index true this gives 16 paths, each base followed by its index.
// The rows warm that list, while the floors take the bases alone.
std::vector<std::string> Bases(const NodePaths& node, int first, int count, bool with_index) {
  std::vector<std::string> out;
  for (int c = first; c < first + count; ++c) {
    out.push_back(node.Base(c));
    if (with_index) out.push_back(node.Base(c) + ".NDX");
  }
  return out;
}

// Only conferences first..first+count-1 are scanned, all from the start.
void ScanOnly(Session& s, int first, int count) {
  HostState& h = s.host;
  // Has to come first: the selection below overwrites what it sets up.
  BuildScanList(h, s.caller.SecurityLevel);
  h.ConfSelected.fill(false);
  // ConfSelected is indexed by the conference number, the two last-read arrays by the number plus
  // one, so conference 0 has its pointers in slot 1. A last-read of 0 makes all its messages count
  // as new.
  for (int c = first; c < first + count; ++c) {
    h.ConfSelected[static_cast<std::size_t>(c)] = true;
    h.ConfLastRead[static_cast<std::size_t>(c) + 1] = 0;
    h.ConfLastReadSaved[static_cast<std::size_t>(c) + 1] = 0;
  }
}

// Used to check that a side did its whole job. The exception ends the row, since a time for half
// the work would look like a good result.
void Expect(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// A row whose sides take milliseconds is run until it has taken about this
// long: a median of five such runs swings with the machine's short spells.
constexpr double kFastRowSeconds = 1.0;
// Bounds the extra runs only; a larger runs from the options still wins.
constexpr int kMostRuns = 61;

// Runs the door side and the floor side one after the other, at least runs
// times, and more while the row is quick.
template <typename Door, typename Floor>
void SideBySide(int runs, Row& row, Door door, Floor floor) {
  // Door and floor alternate, so a slow spell of the machine falls on both. What the callables
  // return goes straight into the medians, seconds in most rows and megabytes in MemoryRow.
  std::vector<double> d, f;
  const Clock::time_point start = Clock::now();
  // With runs at 5, pairs of 3 s stop after 5, pairs of 50 ms go on to about 20, and pairs of 4 ms
  // reach the cap of 61 after a quarter of a second. The untimed set-up inside door and floor
  // counts towards the second too.
  while (static_cast<int>(d.size()) < runs ||
         (SecondsSince(start) < kFastRowSeconds && static_cast<int>(d.size()) < kMostRuns)) {
    d.push_back(door());
    f.push_back(floor());
  }
  row.satchel = Median(d);
  row.floor = Median(f);
  row.runs = static_cast<int>(d.size());
}

}  // namespace

Row ExportRow(const BenchOptions& o) {
  Row row{"1 Export 32,000 msgs, 8 conferences", "s"};
  row.floor_name = "cat of the 8 message files";
  row.goal_text = "<= 1.3";
  row.goal = 1.3;
  // cat reads the messages alone, while the warm-up also takes in the indexes that the door's scan
  // uses.
  const std::vector<std::string> bases = Bases(o.node, 0, kExportConferences, false);
  WarmFiles(Bases(o.node, 0, kExportConferences, true));
  long long packet_bytes = 0;
  SideBySide(o.runs, row,
             [&] {
               BenchSession b(o.node, Work(o));
               ScanOnly(b.s, 0, kExportConferences);
               // Start-up and selection are done by now, so the scan alone is timed.
               const Clock::time_point start = Clock::now();
               const ScanTotals scan = ScanConferences(b.s);
               const double t = SecondsSince(start);
               // A scan that stopped early would seem fast, so both the outcome and the exact
               // count are checked.
               Expect(scan.outcome == ScanOutcome::Captured &&
                          scan.captured == kExportConferences * kExportPerConference,
                      "the export captured " + std::to_string(scan.captured) + ", not 32,000");
               packet_bytes = FileSize(Work(o) + "/MESSAGES.DAT");
               return t;
             },
             [&] {
               FreshDir(FloorDir(o));
               std::vector<std::string> argv{"cat"};
               argv.insert(argv.end(), bases.begin(), bases.end());
               return RunTimed(argv, FloorDir(o) + "/all.dat");
             });
  row.note = "MESSAGES.DAT " + std::to_string(packet_bytes / 1000000) + " MB; door in-process, cat a process";
  return row;
}

namespace {

// Every index record of the base and the header each one points at, in order.
unsigned long ReadIndexAndHeaders(const std::string& base) {
  const int index_fd = ::open((base + ".NDX").c_str(), O_RDONLY);
  const int base_fd = ::open(base.c_str(), O_RDONLY);
  Expect(index_fd >= 0 && base_fd >= 0, "cannot open " + base);
  // The index is read whole in one call, then the headers one by one, which is the least a scan
  // has to read to see whom each message is for.
  std::string index(static_cast<std::size_t>(FileSize(base + ".NDX")), '\0');
  Expect(::read(index_fd, index.data(), index.size()) == static_cast<ssize_t>(index.size()), "short index");
  unsigned long sum = 0;
  char header[128];
  // The bound leaves out an incomplete record at the end of the index.
  for (std::size_t at = 0; at + 4 <= index.size(); at += 4) {
    // The entry is an MBF single: exponent in byte 4, 24-bit mantissa below.
    const auto* e = reinterpret_cast<const unsigned char*>(index.data() + at);
    // An exponent of zero is how MBF writes the number zero, so the entry points at no block.
    if (e[3] == 0) continue;
    // The top mantissa bit is implied and its place holds the sign, so setting it restores the bit
    // and drops the sign. For block 10 the bytes are 00 00 20 84: the mantissa becomes 0xA00000,
    // the shift is 132 - 128 - 24 = -20, and 10485760 >> 20 is 10.
    const unsigned long mantissa = e[0] | (e[1] << 8) | ((e[2] | 0x80u) << 16);
    const int shift = e[3] - 128 - 24;
    const unsigned long block = shift >= 0 ? mantissa << shift : mantissa >> -shift;
    // Blocks count from 1 and are 128 bytes long, so block 10 starts at byte 1152. A header that
    // cannot be read whole adds nothing to the sum.
    if (::pread(base_fd, header, sizeof header, static_cast<off_t>((block - 1) * 128)) == 128)
      sum += static_cast<unsigned char>(header[0]) + static_cast<unsigned char>(header[23]);
  }
  ::close(index_fd);
  ::close(base_fd);
  return sum;
}

}  // namespace

Row FilteredScanRow(const BenchOptions& o) {
  Row row{"2 OnlyToYou scan, 200,000 new msgs", "s"};
  row.floor_name = "index records + headers read in order";
  row.goal_text = "<= 1.5";
  row.goal = 1.5;
  WarmFiles(Bases(o.node, kFilterFirst, kFilterConferences, true));
  // Takes the sums of the floor, so that the compiler cannot treat their calculation as unused
  // work.
  volatile unsigned long sink = 0;
  SideBySide(o.runs, row,
             [&] {
               BenchSession b(o.node, Work(o));
               ScanOnly(b.s, kFilterFirst, kFilterConferences);
               // Switched on after the start-up has set the caller up, and before the clock
               // starts.
               b.s.caller.OnlyToYou.on = true;
               const Clock::time_point start = Clock::now();
               const ScanTotals scan = ScanConferences(b.s);
               const double t = SecondsSince(start);
               // One message in kToCallerEvery is addressed to the caller, which over the 200,000
               // messages gives the 200 of the row's note.
               Expect(scan.captured == kFilterConferences * kFilterPerConference / kToCallerEvery,
                      "the filtered scan did not find the caller's messages");
               return t;
             },
             [&] {
               const Clock::time_point start = Clock::now();
               for (const std::string& base : Bases(o.node, kFilterFirst, kFilterConferences, false))
                 sink = sink + ReadIndexAndHeaders(base);
               return SecondsSince(start);
             });
  row.note = "200 exported; both in-process";
  return row;
}

// The copies that one sample of the import's floor averages.
constexpr int kFloorCopies = 4;
constexpr unsigned kFingerprintsOnFile = 50000;

// Each import changes the bases and the fingerprint file, so the door side puts both back before
// every run and leaves that out of the time.
Row ImportRow(const BenchOptions& o) {
  Row row{"3 Import 10,000 replies into 4 bases", "s"};
  row.floor_name = "cp of the reply file";
  row.goal_text = "<= 2";
  row.goal = 2;
  const std::string reply = o.node.ReplyFile();
  // A busy board's ninety days of fingerprints, none of them this packet's:
  // every reply is looked up and written as on a real upload.
  const std::string fingerprints = o.node.DoorDir() + "/" + kFingerprintFileName;
  // The master copy stays in the scratch directory. An import that met the fingerprints of the run
  // before would find its own replies already on file.
  const std::string pristine_fingerprints = o.node.Scratch() + "/fingerprints";
  {
    // Starts from no file, so that Add leaves exactly the 50,000 new entries. The number in each
    // subject keeps them apart.
    fs::remove(pristine_fingerprints);
    std::vector<ReplyFingerprint> earlier;
    for (unsigned i = 0; i < kFingerprintsOnFile; ++i)
      earlier.push_back(FingerprintOf(i % 4, "ALL", "Earlier " + std::to_string(i), "text"));
    platform::RealClock clock;
    FingerprintFile file(pristine_fingerprints, kDefaultFingerprintDays, {2026, 12, 22});
    // The lock is taken before anything is added. The block then ends, so the file object is gone
    // before restore makes its first copy.
    Expect(file.Lock(clock) && file.Add(earlier), "the fingerprint file could not be written");
  }
  auto restore = [&] {
    fs::copy_file(pristine_fingerprints, fingerprints, fs::copy_options::overwrite_existing);
    for (int c = kReplyFirst; c < kReplyFirst + kReplyConferences; ++c) {
      // Base and index go back together, since the index records point at blocks in the base.
      fs::copy_file(o.node.PristineReplyBase(c), o.node.Base(c), fs::copy_options::overwrite_existing);
      fs::copy_file(o.node.PristineReplyBase(c) + ".NDX", o.node.Base(c) + ".NDX",
                    fs::copy_options::overwrite_existing);
    }
  };
  SideBySide(o.runs, row,
             [&] {
               BenchSession b(o.node, Work(o));
               restore();
               // Comes after BenchSession, which empties the work directory, and after restore, so
               // that the warm-up below reads the files the import will use.
               fs::copy_file(reply, Work(o) + "/SATDEMO.MSG");
               WarmFiles(Bases(o.node, kReplyFirst, kReplyConferences, true));
               WarmFiles({Work(o) + "/SATDEMO.MSG"});
               const Clock::time_point start = Clock::now();
               const ImportSummary summary = testing::ImportRepliesInWork(b.s);
               const double t = SecondsSince(start);
               Expect(summary.imported == kRepliesInPacket, "the import did not store 10,000 replies");
               // For 10,000 replies this asks for more than 800,000 bytes sent, so an import that
               // skipped its display cannot pass as a fast one.
               Expect(b.link.sent_bytes > kRepliesInPacket * 80LL, "the import did not show its table to the caller");
               return t;
             },
             [&] {
               // A copy takes a few milliseconds, of which starting cp is a
               // good part: one sample is the mean of several, so that one
               // slow start does not move the floor.
               FreshDir(FloorDir(o));
               WarmFiles({reply});
               double total = 0;
               for (int i = 0; i < kFloorCopies; ++i)
                 total += RunTimed({"cp", reply, FloorDir(o) + "/copy" + std::to_string(i) + ".msg"});
               return total / kFloorCopies;
             });
  // Takes out the replies of the last run, so that the bases are left as they were found in the
  // pristine copies.
  restore();
  row.note = "reply file " + std::to_string(FileSize(reply) / 1000000) + " MB, mail-waiting marks on, " +
             std::to_string(kFingerprintsOnFile / 1000) + ",000 fingerprints on file; floor " +
             std::to_string(kFloorCopies) + " copies a sample";
  return row;
}

// The door reads the listing and writes the matching entries to a file; the floor only reads it
// through. The listing is warmed once, before the first pair.
Row NewFilesRow(const BenchOptions& o) {
  Row row{"4 New-files scan of a 100 MB listing", "s"};
  row.floor_name = "cat LISTING > /dev/null";
  row.goal_text = "<= 1.5";
  row.goal = 1.5;
  const std::string listing = o.node.Listing();
  WarmFiles({listing});
  long long out_bytes = 0;
  SideBySide(o.runs, row,
             [&] {
               BenchSession b(o.node, Work(o));
               // These settings replace what the start-up gave the session, and the directory list
               // is cut down to the one large listing.
               b.s.config.NewFilesScanOption = false;
               b.s.host.DirectoryList = {{listing, "The big listing"}};
               b.s.host.PrivateUploads = true;
               b.s.caller.LastVisitDate = kListingVisit;
               BufferedWriter out;
               Expect(out.Create(Work(o) + "/NEWFILES.DAT"), "cannot create NEWFILES.DAT");
               const Clock::time_point start = Clock::now();
               NewFilesScan(b.s, out);
               // Closing is inside the timing because the writer may still hold output in its
               // buffer, and a write that fails at the end shows up here.
               Expect(out.Close(), "cannot write NEWFILES.DAT");
               const double t = SecondsSince(start);
               out_bytes = FileSize(Work(o) + "/NEWFILES.DAT");
               return t;
             },
             [&] { return RunTimed({"cat", listing}); });
  row.note = "NEWFILES.DAT " + std::to_string(out_bytes / 1000) + " kB";
  return row;
}

namespace {

// The peak resident set of this process's own image, in kB. ru_maxrss would
// also count the parent's pages that a spawned child shared before exec.
long PeakResidentKb() {
  // The line reads like "VmHWM: 5120 kB". Skipping six characters passes the label, and atol skips
  // the blanks and stops at the unit. Without such a line the result is -1, which MemoryRow
  // rejects.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

// The body of the child process that MemoryRow starts. Standard output is the result channel:
// MemoryRow reads the first number in it, so nothing may be printed ahead of the peak.
int ExportOnce(const NodePaths& node, int limit, const std::string& out_dir) {
  BenchSession b(node, out_dir);
  ScanOnly(b.s, 0, kExportConferences);
  // The limit has to fit in 16 signed bits; 32,000 does, as the highest value is 32,767.
  b.s.run.MaxMessages = static_cast<std::int16_t>(limit);
  const ScanTotals scan = ScanConferences(b.s);
  // A wrong count prints nothing, so the parent finds no number in the report and the row fails.
  if (scan.outcome != ScanOutcome::Captured || scan.captured != limit) return 1;
  std::printf("%ld\n", PeakResidentKb());
  return 0;
}

// Compares the program with itself: if memory does not grow with the number of messages, the ratio
// stays near 1. For instance, 24 MB against 20 MB just meets the goal of 1.2.
Row MemoryRow(const BenchOptions& o) {
  Row row{"7 Peak RSS, export of 32,000 vs 1,000", "MB"};
  row.floor_name = "the same export of 1,000";
  row.goal_text = "<= 1.2";
  row.goal = 1.2;
  WarmFiles(Bases(o.node, 0, kExportConferences, true));
  // Each measurement needs a new process, because the high-water mark of a process does not fall
  // again and a large export would hide the small one after it. The time RunTimed returns is not
  // used.
  auto peak = [&](int limit) {
    const std::string report = o.node.Scratch() + "/peak.txt";
    RunTimed({o.self, "export-once", o.node.root, std::to_string(limit), Work(o)}, report);
    std::ifstream in(report);
    double kb = 0;
    Expect(static_cast<bool>(in >> kb) && kb > 0, "no peak from the export");
    return kb / 1024.0;
  };
  SideBySide(o.runs, row, [&] { return peak(kExportConferences * kExportPerConference); },
             [&] { return peak(kSmallExport); });
  row.note = "whole process, VmHWM";
  return row;
}

}  // namespace satchel::bench
