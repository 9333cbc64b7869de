// Directory watches through inotify.
#include "platform/name_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace satchel::platform {

// A failed init leaves fd_ negative: Watch then refuses every path and Changes reports a change on
// every call.
NameWatch::NameWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

NameWatch::~NameWatch() {
  if (fd_ >= 0) ::close(fd_);
}

// Watches dir and, by recursion, each directory above it up to "/", noting in each parent the
// child's name. For "/a/b" it notes "b" under "/a" and "a" under "/", so renaming either one is
// seen.
int NameWatch::WatchDirectory(const std::string& dir) {
  if (const auto known = dirs_.find(dir); known != dirs_.end()) return known->second;
  // The mask covers names coming and going, not writes into a file.
  constexpr std::uint32_t kMask =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
  const int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask);
  if (wd < 0) return -1;
  if (dir != "/") {
    const std::size_t slash = dir.find_last_of('/');
    const int above = WatchDirectory(dir.substr(0, slash == 0 ? 1 : slash));
    if (above < 0) return -1;
    names_[above].insert(dir.substr(slash + 1));
  }
  // Recorded only once all parents are watched, so a chain that failed partway is tried again on
  // the next call.
  dirs_.emplace(dir, wd);
  return wd;
}

bool NameWatch::Watch(const std::string& native_path) {
  if (fd_ < 0 || native_path.size() < 2 || native_path.front() != '/' || native_path.back() == '/') return false;
  const std::size_t slash = native_path.find_last_of('/');
  const std::string dir = native_path.substr(0, slash == 0 ? 1 : slash);
  // The path must equal its realpath, since a link higher up could be redirected without an event
  // in the watched directories. A directory in dirs_ has passed this already.
  if (!dirs_.contains(dir)) {
    char real[PATH_MAX];
    if (::realpath(dir.c_str(), real) == nullptr || dir != real) return false;
  }
  struct stat st;
  if (::lstat(native_path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  const int wd = WatchDirectory(dir);
  if (wd < 0) return false;
  names_[wd].insert(native_path.substr(slash + 1));
  return true;
}

std::uint64_t NameWatch::Changes() {
  // Without a descriptor the count rises on every call, so a caller comparing it with an earlier
  // value never sees "unchanged".
  if (fd_ < 0) return ++changes_;
  alignas(inotify_event) char events[4096];
  for (;;) {
    // Reads until the queue is empty; each batch raises the count by at most one.
    const ssize_t n = ::read(fd_, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return changes_;
    if (n <= 0) {
      // The watch can no longer tell: from now on every call is a change.
      ::close(fd_);
      fd_ = -1;
      return ++changes_;
    }
    bool changed = false;
    for (ssize_t at = 0; at < n;) {
      inotify_event e;
      std::memcpy(&e, events + at, sizeof e);
      const char* name = events + at + sizeof e;
      at += static_cast<ssize_t>(sizeof e + e.len);
      if (e.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        changed = true;
        if (e.mask & IN_IGNORED) names_.erase(e.wd);
        // The stored watch numbers may no longer fit their paths, so the next Watch checks and
        // adds the whole chain again.
        dirs_.clear();
        continue;
      }
      // Other entries of a directory on the way do not matter.
      const auto it = names_.find(e.wd);
      // e.len includes padding zeros, hence strnlen.
      if (it != names_.end() && e.len > 0 && it->second.contains(std::string_view(name, ::strnlen(name, e.len))))
        changed = true;
    }
    if (changed) ++changes_;
  }
}

}  // namespace satchel::platform
