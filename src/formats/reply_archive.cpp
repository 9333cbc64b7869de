// Taking the import's files out of a reply packet through libarchive, with
// the bytes counted as they are written.
#include "formats/reply_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/text.h"

namespace satchel {

namespace {

constexpr std::size_t kBlock = 65536;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The member's name after its last separator, DOS's or Unix's.
std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A caller may have sent a file of the same name in another case; the one
// taken from the packet is the only one left. A directory stays, and the
// member is then not written.
void RemoveSameName(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    if (UpperAscii(e->d_name) != name) continue;
    struct stat st;
    const std::string path = dir + "/" + e->d_name;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

enum class Member { Written, TooLarge, NotCreated, Damaged };

// The member's bytes, counted against what is left of the limit, into fd;
// fd -1 only counts them. A wrong size in the member's header is no
// damage: what was counted is what is there.
Member CopyMember(archive* a, int fd, long long& left) {
  auto buffer = std::make_unique<char[]>(kBlock);
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.get(), kBlock);
    if (n == 0 || n == ARCHIVE_WARN) return Member::Written;
    if (n < 0) return Member::Damaged;
    const auto size = static_cast<long long>(n);
    if (size > left) {
      if (fd >= 0) platform::WriteAll(fd, std::string_view(buffer.get(), static_cast<std::size_t>(left)));
      left = 0;
      return Member::TooLarge;
    }
    if (fd >= 0 && !platform::WriteAll(fd, std::string_view(buffer.get(), static_cast<std::size_t>(n)))) return Member::NotCreated;
    left -= size;
  }
}

Member WriteMember(archive* a, const std::string& path, long long& left) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Counted all the same: the limit is what the packet unpacks to.
  if (fd < 0) return CopyMember(a, -1, left) == Member::Written ? Member::NotCreated : Member::TooLarge;
  const Member result = CopyMember(a, fd, left);
  ::close(fd);
  if (result == Member::Damaged || result == Member::NotCreated) ::unlink(path.c_str());
  return result;
}

}  // namespace

ArchiveUnpack UnpackNamedMembers(const platform::File& archive_file, const std::string& native_dir,
                                 std::span<const std::string> names, long long limit) {
  if (!archive_file.is_open()) return ArchiveUnpack::Unreadable;
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  if (!a) return ArchiveUnpack::Unreadable;
  // The kinds of archive an offline reader may pack a reply in. No filter
  // is turned on: some would run an outside program on the caller's bytes.
  archive_read_support_format_zip(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_cab(a.get());
  archive_read_support_format_tar(a.get());
  // A descriptor of its own, so that the packet's File keeps its offset.
  const int fd = ::dup(archive_file.descriptor());
  if (fd < 0) return ArchiveUnpack::Unreadable;
  ::lseek(fd, 0, SEEK_SET);
  if (archive_read_open_fd(a.get(), fd, kBlock) != ARCHIVE_OK) {
    ::close(fd);
    return ArchiveUnpack::Unreadable;
  }
  long long left = std::max(0LL, limit);
  ArchiveUnpack result = ArchiveUnpack::Done;
  archive_entry* entry = nullptr;
  for (;;) {
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc == ARCHIVE_FATAL) {
      result = ArchiveUnpack::Unreadable;
      break;
    }
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) continue;
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* raw = archive_entry_pathname(entry);
    const std::string name = UpperAscii(BaseName(raw == nullptr ? "" : raw));
    Member m;
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      RemoveSameName(native_dir, name);
      m = WriteMember(a.get(), native_dir + "/" + name, left);
    } else {
      // Every member counts, written or not.
      m = CopyMember(a.get(), -1, left);
    }
    if (m == Member::TooLarge) {
      result = ArchiveUnpack::TooLarge;
      break;
    }
    if (m == Member::Damaged) {
      result = ArchiveUnpack::Unreadable;
      break;
    }
  }
  archive_read_close(a.get());
  ::close(fd);
  return result;
}

}  // namespace satchel
