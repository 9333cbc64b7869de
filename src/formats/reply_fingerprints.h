// The fingerprints of stored replies, in a file of the door's own that
// every node shares, so that a reply packet sent again stores nothing
// twice. Fixed-width little-endian records after a 16-byte header:
//
//   header:  0  "SATCHFPR"
//            8  u32 form (2)
//           12  u32 generation: the rewrites that dropped old records
//   record:  0  u64 fingerprint (never 0)
//            8  u32 day stored, counted from 1970-01-01
//
// Records are only appended, under a lock on the file's first byte; the
// generation tells an open copy to read the file again. A damaged file, or
// one of an older form, is started afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace satchel {

inline constexpr char kFingerprintFileName[] = "SATCHEL.FPR";
inline constexpr int kDefaultFingerprintDays = 90;

struct ReplyFingerprint {
  std::uint64_t value = 0;  // 0 is no reply's
  auto operator<=>(const ReplyFingerprint&) const = default;
};

// Conference, To (trimmed, case-blind), Subject (trimmed) and the text with
// every run of spaces and line ends read as one space, none at either end.
ReplyFingerprint FingerprintOf(long long conference, std::string_view to, std::string_view subject,
                               std::string_view text);

// Days since 1970-01-01 of a calendar date.
long long DayNumber(platform::CalendarDate date);

class FingerprintFile {
 public:
  // keep_days: fingerprints older than that are dropped when the file is
  // rewritten; today: the date new records carry.
  FingerprintFile(std::string path, int keep_days, platform::CalendarDate today);
  FingerprintFile(const FingerprintFile&) = delete;
  FingerprintFile& operator=(const FingerprintFile&) = delete;
  ~FingerprintFile();

  // Opens (or creates) the file, takes its lock and reads what was added
  // since the last time; false when it cannot be had within a few seconds,
  // and the import goes on without. The first lock of an import also drops
  // old records.
  bool Lock(platform::Clock& clock);
  // Whether the file held f when it was last read: stored by another node
  // or an earlier upload. What Add wrote is the writer's own to know.
  bool Contains(const ReplyFingerprint& f) const;
  // Appends records for the fingerprints, under the lock.
  bool Add(const std::vector<ReplyFingerprint>& fingerprints);
  void Unlock();
  // What was found wrong with the file since the last call, for the
  // sysop's log.
  std::vector<std::string> TakeProblems();

 private:
  bool Open();
  // Reads the records after read_to_, or all of them after a rewrite.
  void Refresh();
  // Writes the header and the records kept; generation one up.
  void Rewrite(std::string_view records, const std::string& why);
  void StartAfresh(const std::string& why);
  void Forget();

  std::string path_;
  long long today_ = 0;        // day number
  long long oldest_kept_ = 0;  // records stored before that day are dropped
  platform::File file_;
  bool locked_ = false;
  bool compacted_ = false;
  long long read_to_ = 0;
  long long generation_ = -1;
  std::vector<std::uint64_t> known_;  // open-addressed, a power of two long; 0 is free
  std::size_t known_count_ = 0;
  std::string records_;  // the last read, kept for its buffer
  std::vector<std::string> problems_;
};

}  // namespace satchel
