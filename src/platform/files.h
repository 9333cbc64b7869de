// Files and paths as the DOS-minded door sees them: drive letters mapped to
// directories, names found case-insensitively, DOS wildcards, find-first
// with the file's date, region locks, and files from callers opened only
// when they are regular files. It stands for file.cpp, paths.cpp,
// find_files.cpp and wildcards.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::platform {

// The native path for a DOS or native path: "C:\BBS\MAIN\MSGS" becomes
// $SATCHEL_DRIVE_C/bbs/Main/msgs when those exist in any case. Components
// that do not exist keep the case given (a new file). On an unmapped drive
// the result is empty and error names the variable to set.
struct MappedPath {
  std::string path;
  std::string error;
  bool ok() const { return error.empty(); }
};
MappedPath MapPath(std::string_view path);
// MapPath, or the text unchanged when it cannot be mapped (the later open
// then fails the way a missing file does).
std::string NativePath(std::string_view path);
// The native path with every link and "." or ".." resolved, as far as the
// path exists; the components after that are appended as given. Two paths
// name the same place when their resolved forms are equal.
std::string ResolvedPath(std::string_view path);

// DOS wildcard matching, case-insensitive: "*.*" matches every name, also
// names without a dot; "?" matches one character.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

struct FoundFile {
  std::string name;  // as on disk
  std::string path;  // native full path
  long long size = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // local time
};
// Find-first/next: the regular files matching a DOS or native pattern whose
// last component may hold wildcards, in directory order sorted by name.
std::vector<FoundFile> FindFiles(std::string_view pattern);
std::optional<FoundFile> FindFirst(std::string_view pattern);

bool FileExists(std::string_view path);

// What a path names, for a check that must change nothing: whether it is
// there, a directory, and writable by this process (looked up, not tried).
struct PathAccess {
  bool exists = false;
  bool directory = false;
  bool writable = false;
  bool link = false;  // the last component is a symbolic link (a dangling one too)
};
PathAccess AccessOf(std::string_view path);  // path mapped; nothing when unmapped

// Which file a path or a descriptor names: a file renamed over another
// keeps the name but is a different file.
struct FileId {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};
struct FileStatus {
  FileId id;
  long long size = 0;
};
// The file a native path names now (links followed); nullopt when none.
std::optional<FileStatus> StatFile(const std::string& native_path);
// The file an open descriptor refers to (a pty, a socket too); nullopt when
// the descriptor is not open.
std::optional<FileId> DescriptorFileId(int fd);
bool DeleteFile(std::string_view path);  // false when missing
// Removes everything in a directory, subdirectories included, never
// following a link out of it; the directory itself stays. False when
// something could not be removed or the directory cannot be opened.
bool EmptyDirectory(std::string_view dir);
// The same for a directory open as descriptor dfd, which it closes.
bool EmptyOpenedDirectory(int dfd);

// A binary file handle, closed when it goes out of scope.
// The last file operation of this thread that failed, kept for a flow to
// report (TakeFileFailure clears it): what was being done, the path as the
// door gave it and as it was mapped, errno (0 when the path could not be
// mapped) and the cause in words.
struct FileFailure {
  std::string operation;  // "opening", "writing"
  std::string path, native;
  int error = 0;
  std::string cause;
};
std::optional<FileFailure> TakeFileFailure();
// " (LINUX-PATH: cause)" of the last failure, when it was of path, for a
// message that names the file by the door's path: the Linux path tried and
// why it failed; only " (cause)" when the path was not mapped or is that
// path. Empty when no such failure was kept. Takes the failure.
std::string FailureNote(std::string_view path);

class File {
 public:
  enum class Mode { Read, ReadWrite, Create /* truncate or create, read-write */, Append };
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens a host or door file (path mapped). False when it cannot be opened.
  bool Open(std::string_view path, Mode mode);
  // Opens a file a caller supplied: only a regular file, never through a
  // symlink (O_NOFOLLOW, then fstat).
  bool OpenUntrusted(std::string_view path);
  bool is_open() const { return fd_ >= 0; }
  void Close();

  long long Size() const;
  // The file the descriptor refers to; nullopt when not open.
  std::optional<FileId> Id() const;
  // Reads up to n bytes at offset; short at the end of the file.
  std::string ReadAt(long long offset, std::size_t n) const;
  // The same into a buffer the caller keeps; returns the bytes read.
  std::size_t ReadInto(long long offset, char* buffer, std::size_t n) const;
  std::string ReadAll() const;
  bool WriteAt(long long offset, std::string_view bytes);
  bool Append(std::string_view bytes);  // at the end of the file
  bool Truncate(long long size);

  // The message-base lock: an open-file-description lock (F_OFD_SETLK,
  // non-blocking) on [start, start+len). False when another holder has it.
  bool TryLockRegion(long long start, long long len);
  void UnlockRegion(long long start, long long len);

  int descriptor() const { return fd_; }

 private:
  void Failed(const char* operation, int error);

  int fd_ = -1;
  std::string path_, native_;  // as opened, for a failure's record
};

// Reads a file in large pieces for callers that take many small reads in
// ascending order: a read inside the piece read last costs no system call.
class FileWindow {
 public:
  static constexpr std::size_t kDefaultSize = 256 * 1024;
  explicit FileWindow(const File& file, std::size_t size = kDefaultSize) : file_(file), size_(size) {}
  // Up to n bytes at offset, fewer at the end of the file; valid until the
  // next Read.
  std::string_view Read(long long offset, std::size_t n);

 private:
  const File& file_;
  // Made at the first read, by the thread that reads, and not cleared:
  // only what the file filled is ever looked at.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t filled_ = 0;
  long long start_ = 0;
};

// Reads a whole text file (path mapped); nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(std::string_view path);
bool WriteWholeFile(std::string_view path, std::string_view bytes);
// Writes all of bytes to an open descriptor, through interrupted and short
// writes; false when the descriptor refuses the rest.
bool WriteAll(int fd, std::string_view bytes);

// The current directory as the door reports it: "C:\DOORS\QWK" when it lies
// under a mapped drive, else the native path.
std::string CurrentDirectoryAsDos();

}  // namespace satchel::platform
