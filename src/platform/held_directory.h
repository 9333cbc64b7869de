// A directory held for the length of a session: an exclusive flock on the
// directory itself, so there is no lock file for emptying to remove, and
// every change to it made through the descriptor, so a path that later
// names some other directory reaches nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace satchel::platform {

class HeldDirectory {
 public:
  enum class Take { Held, InUse, Failed };

  HeldDirectory() = default;
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  // Opens the directory (path mapped; never through a link) and takes the
  // lock without waiting. InUse when another process holds it.
  Take Open(std::string_view path);
  bool held() const { return fd_ >= 0; }
  // Why Open failed, as strerror puts it.
  const std::string& error() const { return error_; }

  // Owner only (0700).
  bool MakePrivate();
  // Whether the process's current directory is this one.
  bool IsCurrent() const;
  // Removes everything in it, as EmptyDirectory does.
  bool Empty();
  // Every file in it and below 0600, every directory 0700: no execute,
  // set-id or sticky bits, nothing for another user. Links are left as
  // they are and never followed. False when something could not be changed.
  bool MakeEntriesPrivate();

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace satchel::platform
