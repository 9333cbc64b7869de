// satchel-bench: `node DIR` writes the bench node when it is missing;
// `run DIR SATCHEL [ROW...]` prints the table; `export-once` is the child
// of the memory row.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/bench.h"

namespace satchel::bench {

namespace {

// Runs the benchmark's command line: it resolves the node directory, makes sure the bench node is
// there, runs the chosen rows one by one and prints their table. A row that throws is reported and
// left out while the others go on, and the exit status is then 1. A row that merely misses its
// goal shows in the table but does not change the status. Wrong arguments print the usage text and
// give 2.
int Usage() {
  std::fprintf(stderr,
               "usage: satchel-bench node DIR\n"
               "       satchel-bench run DIR SATCHEL_BINARY [--runs N] [ROW...]\n"
               "       satchel-bench export-once DIR LIMIT OUT_DIR\n");
  return 2;
}

// Any unit but "MB" is printed as seconds. Times below 0.1 get a fourth decimal so that short ones
// keep their digits: 0.0123 gives "0.0123 s", 1.5 gives "1.500 s".
std::string Cell(double v, const char* unit) {
  char buf[32];
  if (std::string(unit) == "MB")
    std::snprintf(buf, sizeof buf, "%.1f MB", v);
  else
    std::snprintf(buf, sizeof buf, v < 0.1 ? "%.4f s" : "%.3f s", v);
  return buf;
}

}  // namespace

void PrintTable(const std::vector<Row>& rows, int runs) {
  std::printf("\n%-40s %11s %11s %7s %-10s %s\n", "row", "Satchel", "floor", "ratio", "goal", "");
  std::printf("%s\n", std::string(92, '-').c_str());
  for (const Row& r : rows) {
    // The dash stays when the goal is absolute or the floor is 0, which also keeps the division
    // below from running on a zero floor.
    char ratio[16] = "-";
    if (!r.absolute && r.floor > 0) std::snprintf(ratio, sizeof ratio, "%.2f", r.satchel / r.floor);
    std::printf("%-40s %11s %11s %7s %-10s %s\n", r.name.c_str(), Cell(r.satchel, r.unit.c_str()).c_str(),
                r.absolute ? "-" : Cell(r.floor, r.unit.c_str()).c_str(), ratio, r.goal_text.c_str(),
                r.ok() ? "ok" : "MISSED");
  }
  std::printf("\nFloors:\n");
  for (const Row& r : rows) {
    const std::string runs_of_row = r.runs > 0 ? "; " + std::to_string(r.runs) + " runs" : "";
    std::printf("  %-40s %s; %s%s\n", r.name.c_str(), r.floor_name.c_str(), r.note.c_str(), runs_of_row.c_str());
  }
  std::printf("\nMedians, both sides of a row alternating in the same run: at least %d runs, and a\n"
              "row of quick runs goes on for about a second. Every input file is read once before\n"
              "timing, so both sides start from a warm page cache.\n",
              runs);
}

}  // namespace satchel::bench

int main(int argc, char** argv) {
  using namespace satchel::bench;
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  NodePaths node;
  try {
    // canonical throws for a path that does not exist, so the directory is made first. The root is
    // absolute from here on.
    std::filesystem::create_directories(argv[2]);
    node.root = std::filesystem::canonical(argv[2]).string();
    if (command == "node") {
      bool made = false;
      std::printf("bench node %s: ", node.root.c_str());
      // The label has no line end yet, so it is flushed to be visible while the node is being
      // written.
      std::fflush(stdout);
      if (!EnsureBenchNode(node, made)) return 1;
      std::printf("%s\n", made ? "written" : "cached");
      return 0;
    }
    // The memory row's child leaves here, before the steps that belong to the parent: restoring
    // the door files, making the scratch directory and removing it at the end.
    if (command == "export-once" && argc == 5) return ExportOnce(node, std::atoi(argv[3]), argv[4]);
    if (command != "run" || argc < 4) return Usage();

    BenchOptions o;
    o.node = node;
    o.satchel_binary = std::filesystem::canonical(argv[3]).string();
    // The link names the running program itself, so the child can be started whatever the current
    // directory or PATH.
    o.self = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<std::string> wanted;
    for (int i = 4; i < argc; ++i) {
      if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
        // The extra increment skips the number, which would otherwise be taken for a row name.
        // Text that is not a number becomes 0 in atoi and is then raised to 1.
        o.runs = std::max(1, std::atoi(argv[++i]));
      } else {
        wanted.push_back(argv[i]);
      }
    }
    bool made = false;
    if (!EnsureBenchNode(node, made)) return 1;
    RestoreLeftoverDoorFiles(node);
    MakeTree(node.Scratch());

    struct Entry {
      const char* key;
      Row (*run)(const BenchOptions&);
    } entries[] = {{"export", ExportRow},      {"filtered", FilteredScanRow}, {"import", ImportRow},
                   {"newfiles", NewFilesRow},  {"download", WholeDownloadRow}, {"idle", IdleRow},
                   {"memory", MemoryRow},        {"doors8", EightDoorsRow},    {"doors15", FifteenDoorsRow},
                   {"addressees", AddresseeRow}};
    std::vector<Row> rows;
    int failures = 0;
    // Rows run in the order of this list, not of the arguments, and a name given twice still runs
    // once. With no names given, the whole list runs.
    for (const Entry& e : entries) {
      if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), e.key) == wanted.end()) continue;
      std::fprintf(stderr, "satchel-bench: %s ...\n", e.key);
      try {
        rows.push_back(e.run(o));
      } catch (const std::exception& ex) {
        std::fprintf(stderr, "satchel-bench: row %s failed: %s\n", e.key, ex.what());
        ++failures;
      }
    }
    PrintTable(rows, o.runs);
    RemoveTree(node.Scratch());
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "satchel-bench: %s\n", e.what());
    return 1;
  }
}
