// The soak's checks: a base read under the writers' lock against what the
// doors reported, processes left in a door's session, files left in a
// work directory.
#include "soak/soak_checks.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/message_base.h"
#include "host/message_base_check.h"
#include "host/message_base_format.h"
#include "mkbbs/sim_message_base.h"
#include "platform/files.h"

namespace satchel::soak {

namespace mb = msgbase;

void Tally::Count(const std::string& what, long n) {
  std::lock_guard<std::mutex> hold(mutex_);
  counts_[what] += n;
}

void Tally::Violation(const std::string& what) {
  std::lock_guard<std::mutex> hold(mutex_);
  ++counts_["violations"];
  // A broken base breaks every check after it the same way: each text is
  // kept and shown once.
  if (violations_.size() < 40 && std::find(violations_.begin(), violations_.end(), what) == violations_.end()) {
    violations_.push_back(what);
    std::fprintf(stderr, "soak: VIOLATION %s\n", what.c_str());
  }
}

long Tally::violations() const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto it = counts_.find("violations");
  return it == counts_.end() ? 0 : it->second;
}

void Tally::Print() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::printf("\nsoak counts:\n");
  for (const auto& [what, n] : counts_) std::printf("  %-40s %ld\n", what.c_str(), n);
  if (!violations_.empty()) {
    std::printf("\nfirst violations:\n");
    for (const std::string& v : violations_) std::printf("  %s\n", v.c_str());
  }
}

namespace {

// The writers' lock, waited for as long as a busy host may hold it.
bool LockAsAWriter(platform::File& f, const std::string& path) {
  for (int i = 0; i < 20000; ++i) {
    if (f.is_open() || f.Open(path, platform::File::Mode::ReadWrite))
      if (f.TryLockRegion(mb::kLockField, mb::kLockFieldWidth)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// An empty base with the same High, as one whose messages were all
// removed: pointers the callers hold stay at or below High.
void EmptyBase(platform::File& message, const std::string& path, const BaseCounters& c) {
  BaseCounters empty = c;
  empty.LowMessage = c.HighMessage + 1;
  empty.ActiveMessages = 0;
  message.WriteAt(0, EncodeBaseHeader(empty));
  message.Truncate(static_cast<long long>(mb::kBlock));
  platform::File index;
  if (index.Open(IndexPathFor(path), platform::File::Mode::ReadWrite)) index.Truncate(0);
}

}  // namespace

long CheckBase(const std::string& path, BaseLedger& ledger, Tally& tally, long empty_above) {
  platform::File f;
  if (!LockAsAWriter(f, path)) {
    tally.Violation(path + ": the lock was never free");
    return -1;
  }
  const BaseCounters c = DecodeBaseHeader(f.ReadAt(0, mb::kBlock));
  const std::optional<std::string> index = platform::ReadWholeFile(IndexPathFor(path));
  const BaseDamage damage = CheckBaseConsistency(c, index.value_or(""));
  if (damage != BaseDamage::None) tally.Violation(path + ": does not read cleanly: " + std::string(BaseDamageText(damage)));

  const hostsim::ReadBackBase back = hostsim::ReadMessageBaseBack(path);
  const std::int64_t records = IndexRecordsThroughHigh(c);
  std::map<std::string, int> times;
  for (const hostsim::ReadBackMessage& m : back.Messages)
    if (m.IndexRecord <= records) ++times[m.Subject];
  for (const auto& [tag, n] : times)
    if (n > 1 && tag.rfind("SK", 0) == 0) tally.Violation(path + ": " + tag + " stored " + std::to_string(n) + " times");
  // Each broken promise is counted once, not again at every later check.
  for (auto it = ledger.stored.begin(); it != ledger.stored.end();) {
    if (times.contains(*it)) {
      ++it;
      continue;
    }
    tally.Violation(path + ": " + *it + " reported stored but missing");
    it = ledger.stored.erase(it);
  }
  for (auto it = ledger.named.begin(); it != ledger.named.end();) {
    if (!times.contains(*it)) {
      ++it;
      continue;
    }
    tally.Violation(path + ": " + *it + " named as not stored but there");
    it = ledger.named.erase(it);
  }

  if (damage == BaseDamage::None && records > empty_above) {
    EmptyBase(f, path, c);
    ledger.stored.clear();
    ledger.named.clear();
    ++ledger.emptied;
    tally.Count("bases emptied");
  }
  f.UnlockRegion(mb::kLockField, mb::kLockFieldWidth);
  return c.HighMessage;
}

std::vector<pid_t> LeftInSession(pid_t session) {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // pid (comm) state ppid pgrp session ...
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0, pgrp = 0, sid = 0;
    if (rest >> state >> ppid >> pgrp >> sid && sid == session && state != 'Z') out.push_back(pid);
  }
  closedir(d);
  return out;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace satchel::soak
