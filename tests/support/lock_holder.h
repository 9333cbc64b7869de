// Another node holding a lock: a child process takes it and keeps it until
// the test lets it go, so that the door under test meets it as it would
// meet another process's.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace satchel::testing {

class LockHolder {
 public:
  // take runs in the child; what it returns is kept alive (and with it the
  // lock) until Release, null when the lock could not be had.
  explicit LockHolder(const std::function<std::shared_ptr<void>()>& take) {
    int ready[2], release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const std::shared_ptr<void> held = take();
      char c = held ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);
      ::_exit(0);  // the lock goes with the process
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    held_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { Release(); }

  // The child took the lock and holds it.
  bool held() const { return held_; }
  // The child lets go and ends; the lock is free once this returns.
  void Release() {
    if (release_ >= 0) {
      (void)!::write(release_, "x", 1);
      ::close(release_);
      release_ = -1;
    }
    if (pid_ > 0) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace satchel::testing
