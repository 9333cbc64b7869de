// Whether the names of files may have changed: an inotify watch on every
// directory a path goes through, from its own up to the root, so that a
// file kept open need not be looked up by its path each time to know that
// the path still names it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace satchel::platform {

class NameWatch {
 public:
  NameWatch();
  ~NameWatch();
  NameWatch(const NameWatch&) = delete;
  NameWatch& operator=(const NameWatch&) = delete;

  // Watches the names an absolute native path goes through. False when they
  // cannot all be watched, and for a path through a symbolic link, whose
  // target can change in a directory the path does not go through.
  bool Watch(const std::string& native_path);
  // A count that moves on whenever a watched name may have been created,
  // removed or renamed, a watched directory moved or removed, or events
  // were lost; without a watch it moves on every call.
  std::uint64_t Changes();

 private:
  // The watch of dir and of each directory above it; -1 when one fails.
  int WatchDirectory(const std::string& dir);

  int fd_ = -1;
  std::uint64_t changes_ = 0;
  std::map<int, std::set<std::string, std::less<>>> names_;  // watched in each directory
  // Directories known to be watched by their path; forgotten when any
  // watched directory moves, since their paths may no longer be theirs.
  std::map<std::string, int, std::less<>> dirs_;
};

}  // namespace satchel::platform
