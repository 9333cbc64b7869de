// The held directory: flock on the directory's own descriptor, and its
// entries reached through it with openat/fchmodat, never through a link.
#include "platform/held_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace satchel::platform {

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateDirectory = 0700;

// A new descriptor of the directory open as dfd, with its own read position.
int Reopen(int dfd) { return ::openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Makes the entries of the directory open as dfd private; closes dfd.
bool PrivateEntries(int dfd) {
  DIR* d = ::fdopendir(dfd);
  if (d == nullptr) {
    ::close(dfd);
    return false;
  }
  bool done = true;
  std::vector<std::string> subdirectories;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      done = false;
      continue;
    }
    if (S_ISLNK(st.st_mode)) continue;  // no mode of its own; never followed
    if (S_ISDIR(st.st_mode)) subdirectories.push_back(name);
    const mode_t want = S_ISDIR(st.st_mode) ? kPrivateDirectory : kPrivateFile;
    if ((st.st_mode & 07777) != want && ::fchmodat(dfd, name.c_str(), want, 0) != 0) done = false;
  }
  for (const std::string& name : subdirectories) {
    const int sub = ::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0 || !PrivateEntries(sub)) done = false;
  }
  ::closedir(d);  // closes dfd
  return done;
}

}  // namespace

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

HeldDirectory::Take HeldDirectory::Open(std::string_view path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  error_.clear();
  const MappedPath m = MapPath(path);
  if (!m.ok()) {
    error_ = m.error;
    return Take::Failed;
  }
  const int fd = ::open(m.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return Take::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    error_ = std::strerror(e);
    ::close(fd);
    return e == EWOULDBLOCK ? Take::InUse : Take::Failed;
  }
  fd_ = fd;
  return Take::Held;
}

bool HeldDirectory::MakePrivate() { return fd_ >= 0 && ::fchmod(fd_, kPrivateDirectory) == 0; }

bool HeldDirectory::IsCurrent() const {
  struct stat held, current;
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(".", &current) == 0 && held.st_dev == current.st_dev &&
         held.st_ino == current.st_ino;
}

bool HeldDirectory::Empty() {
  const int dfd = fd_ >= 0 ? Reopen(fd_) : -1;
  return dfd >= 0 && EmptyOpenedDirectory(dfd);
}

bool HeldDirectory::MakeEntriesPrivate() {
  const int dfd = fd_ >= 0 ? Reopen(fd_) : -1;
  return dfd >= 0 && PrivateEntries(dfd);
}

}  // namespace satchel::platform
