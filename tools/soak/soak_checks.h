// satchel-soak: what the soak checks after every call, and the tally it
// prints at the end.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace satchel::soak {

// What one base should and should not hold: the tags of the replies a
// door reported stored, and of those it named as not stored. Forgotten
// when the soak empties the base again.
struct BaseLedger {
  std::set<std::string> stored, named;
  long emptied = 0;  // times the soak emptied the base: a call that saw it
                     // emptied meanwhile cannot say what it holds
};

class Tally {
 public:
  void Count(const std::string& what, long n = 1);
  // A broken promise: counted, and its first lines kept for the report.
  void Violation(const std::string& what);
  long violations() const;
  void Print() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, long> counts_;
  std::vector<std::string> violations_;
};

// Checks the base at native path against its ledger, under the writers'
// own lock (a reader who waits for the writers to be done): it reads
// cleanly, every reply reported stored is there exactly once, none named
// as not stored is there, no tag is there twice. A base that holds more
// than empty_above messages is emptied under the same lock (High kept, as
// a host's pack leaves it) and its ledger cleared. Returns the base's high message, -1 when it
// could not be read.
long CheckBase(const std::string& path, BaseLedger& ledger, Tally& tally, long empty_above);

// Processes still in the session of a door that has ended (its children
// left behind).
std::vector<pid_t> LeftInSession(pid_t session);

// Files left in a directory (none when it is missing).
std::vector<std::string> FilesIn(const std::string& dir);

}  // namespace satchel::soak
