// The fingerprints of stored replies, in a file of the door's own that
// every node shares, so that a reply packet sent again stores nothing
// twice. One text line a fingerprint, CR LF ended:
//
//   SATCHEL REPLY FINGERPRINTS 1 0000000003     the header: format, rewrites
//   20270104 3 9f0c...(32 hex digits)           date stored, conference, hash
//
// Lines are only appended, under a lock on the file's first byte; the
// generation counts the rewrites that drop old lines, so that an open copy
// knows to read the file again. A damaged file is started afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace satchel {

inline constexpr char kFingerprintFileName[] = "SATCHEL.FPR";
inline constexpr int kDefaultFingerprintDays = 90;

struct ReplyFingerprint {
  long long conference = 0;
  std::uint64_t high = 0, low = 0;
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
  // rewritten; today: the date new lines carry.
  FingerprintFile(std::string path, int keep_days, platform::CalendarDate today);
  FingerprintFile(const FingerprintFile&) = delete;
  FingerprintFile& operator=(const FingerprintFile&) = delete;
  ~FingerprintFile();

  // Opens (or creates) the file, takes its lock and reads what was added
  // since the last time; false when it cannot be had within a few seconds,
  // and the import goes on without. The first lock of an import also drops
  // old lines.
  bool Lock(platform::Clock& clock);
  // Whether the file held f when it was last read: stored by another node
  // or an earlier upload. What Add wrote is the writer's own to know.
  bool Contains(const ReplyFingerprint& f) const;
  // Appends lines for the fingerprints, under the lock.
  bool Add(const std::vector<ReplyFingerprint>& fingerprints);
  void Unlock();
  // What was found wrong with the file since the last call, for the
  // sysop's log.
  std::vector<std::string> TakeProblems();

 private:
  bool Open();
  // Reads the lines after read_to_, or all of them after a rewrite.
  void Refresh();
  // Writes the header and the lines kept; generation one up.
  void Rewrite(const std::string& lines, const std::string& why);
  void StartAfresh(const std::string& why);

  std::string path_;
  std::string today_text_;
  long long oldest_kept_ = 0;  // yyyymmdd: lines dated before it are dropped
  platform::File file_;
  bool locked_ = false;
  bool compacted_ = false;
  long long read_to_ = 0;
  long long generation_ = -1;
  std::vector<ReplyFingerprint> known_;  // open-addressed, a power of two long
  std::size_t known_count_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace satchel
