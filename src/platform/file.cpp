// The binary file handle: positioned reads and writes that survive signals
// and short transfers, and the open-file-description region lock that the
// message-base writers of every node share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace satchel::platform {

namespace {

thread_local std::optional<FileFailure> last_failure;

void Record(const char* operation, std::string_view path, std::string_view native, int error,
            std::string cause = {}) {
  last_failure = FileFailure{operation, std::string(path), std::string(native), error,
                             cause.empty() ? std::string(std::strerror(error)) : std::move(cause)};
}

}  // namespace

std::optional<FileFailure> TakeFileFailure() {
  std::optional<FileFailure> taken;
  taken.swap(last_failure);
  return taken;
}

std::string FailureNote(std::string_view path) {
  const std::optional<FileFailure> f = TakeFileFailure();
  if (!f || f->path != path) return {};
  if (f->native.empty() || f->native == f->path) return " (" + f->cause + ")";
  return " (" + f->native + ": " + f->cause + ")";
}

void File::Failed(const char* operation, int error) { Record(operation, path_, native_, error); }

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), native_(std::move(other.native_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    native_ = std::move(other.native_);
    other.fd_ = -1;
  }
  return *this;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool File::Open(std::string_view path, Mode mode) {
  Close();
  MappedPath m = MapPath(path);
  const char* operation = mode == Mode::Read || mode == Mode::ReadWrite ? "opening" : "writing";
  if (!m.ok()) {
    Record(operation, path, "", 0, m.error);
    return false;
  }
  // Close-on-exec: a child that inherited the descriptor would keep a
  // message-base lock alive after the door released it.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::Append: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  // A file the door writes is often read again (a base's header under
  // every lock), and each such read would write its access time back: the
  // hosts' own files never had one. Only the file's owner may ask for that;
  // for anyone else the file is opened as usual.
  const bool without_access_time = mode != Mode::Read;
  auto open_with = [&](int with) {
    int got;
    do {
      got = ::open(m.path.c_str(), with, 0666);
    } while (got < 0 && errno == EINTR);
    return got;
  };
  int fd = open_with(without_access_time ? flags | O_NOATIME : flags);
  if (fd < 0 && without_access_time && errno == EPERM) fd = open_with(flags);
  if (fd < 0) {
    Record(operation, path, m.path, errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    Record(operation, path, m.path, EISDIR);
    return false;
  }
  fd_ = fd;
  path_ = std::string(path);
  native_ = m.path;
  return true;
}

bool File::OpenUntrusted(std::string_view path) {
  Close();
  MappedPath m = MapPath(path);
  if (!m.ok()) return false;
  // O_NONBLOCK so that a planted FIFO cannot stall the open.
  int fd;
  do {
    fd = ::open(m.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

namespace {
// Asks for no timestamps: a query of a file's times makes the kernel stamp
// the next write to it with a fresh fine-grained time, which costs every
// append made under the lock that follows the lookup.
std::optional<FileStatus> StatxAt(int dirfd, const char* path, int flags) {
  constexpr unsigned kWanted = STATX_INO | STATX_SIZE;
  struct statx sx;
  if (::statx(dirfd, path, flags, kWanted, &sx) != 0 || (sx.stx_mask & kWanted) != kWanted) return std::nullopt;
  const std::uint64_t device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  return FileStatus{FileId{device, sx.stx_ino}, static_cast<long long>(sx.stx_size)};
}

std::optional<FileStatus> StatusOf(int fd) { return fd < 0 ? std::nullopt : StatxAt(fd, "", AT_EMPTY_PATH); }
}  // namespace

std::optional<FileId> DescriptorFileId(int fd) {
  const auto status = StatusOf(fd);
  if (!status) return std::nullopt;
  return status->id;
}

std::optional<FileId> File::Id() const { return DescriptorFileId(fd_); }

long long File::Size() const {
  const auto status = StatusOf(fd_);
  return status ? status->size : -1;
}

std::optional<FileStatus> StatFile(const std::string& native_path) {
  return StatxAt(AT_FDCWD, native_path.c_str(), 0);
}

std::string File::ReadAt(long long offset, std::size_t n) const {
  std::string out;
  if (fd_ < 0 || offset < 0) return out;
  out.resize(n);
  out.resize(ReadInto(offset, out.data(), n));
  return out;
}

std::string_view FileWindow::Read(long long offset, std::size_t n) {
  if (offset < start_ || offset - start_ + static_cast<long long>(n) > static_cast<long long>(filled_)) {
    if (!buffer_ || size_ < n) {
      size_ = std::max(size_, n);
      buffer_ = std::make_unique_for_overwrite<char[]>(size_);
    }
    filled_ = file_.ReadInto(offset, buffer_.get(), size_);
    start_ = offset;
  }
  const auto at = static_cast<std::size_t>(offset - start_);
  return std::string_view(buffer_.get(), filled_).substr(std::min(at, filled_), n);
}

std::size_t File::ReadInto(long long offset, char* buffer, std::size_t n) const {
  if (fd_ < 0 || offset < 0) return 0;
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, buffer + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

std::string File::ReadAll() const {
  std::string out;
  if (fd_ < 0) return out;
  const long long size = Size();
  if (size > 0) out = ReadAt(0, static_cast<std::size_t>(size));
  // The file may have grown since fstat.
  for (;;) {
    std::string more = ReadAt(static_cast<long long>(out.size()), 65536);
    if (more.empty()) break;
    out += more;
  }
  return out;
}

namespace {
bool WriteFully(int fd, long long offset, std::string_view bytes, bool at_end) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = at_end ? ::write(fd, bytes.data() + done, bytes.size() - done)
                             : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                        static_cast<off_t>(offset + done));
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = ENOSPC;  // a write that takes nothing: the disk is full
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}
}  // namespace

bool File::WriteAt(long long offset, std::string_view bytes) {
  if (fd_ < 0 || offset < 0) return false;
  if (WriteFully(fd_, offset, bytes, false)) return true;
  Failed("writing", errno);
  return false;
}

bool File::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  const int fl = ::fcntl(fd_, F_GETFL);
  const long long size = fl >= 0 && (fl & O_APPEND) ? 0 : Size();
  if (size >= 0 && WriteFully(fd_, size, bytes, fl >= 0 && (fl & O_APPEND))) return true;
  Failed("writing", errno);
  return false;
}

bool File::Truncate(long long size) {
  if (fd_ < 0 || size < 0) return false;
  int r;
  do {
    r = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool File::TryLockRegion(long long start, long long len) {
  if (fd_ < 0) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  fl.l_pid = 0;  // required for open-file-description locks
  return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

void File::UnlockRegion(long long start, long long len) {
  if (fd_ < 0) return;
  struct flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  fl.l_pid = 0;
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
  File f;
  if (!f.Open(path, File::Mode::Read)) return std::nullopt;
  return f.ReadAll();
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  File f;
  return f.Open(path, File::Mode::Create) && f.WriteAt(0, bytes);
}

bool WriteAll(int fd, std::string_view bytes) { return WriteFully(fd, 0, bytes, true); }

}  // namespace satchel::platform
