// A small write buffer over platform::File: the packet files are written
// strictly in order, so they are gathered and written in large pieces.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace satchel {

class BufferedWriter {
 public:
  // MESSAGES.DAT runs to tens of megabytes: the file system takes a piece
  // of 256 kB markedly faster per byte than pieces of 64 kB.
  static constexpr std::size_t kCapacity = 256 * 1024;

  BufferedWriter() = default;
  ~BufferedWriter();
  BufferedWriter(BufferedWriter&&) noexcept = default;
  BufferedWriter& operator=(BufferedWriter&&) noexcept = default;

  // Creates (or empties) the file. False when it cannot be created.
  bool Create(std::string_view path);
  bool is_open() const { return file_.is_open(); }
  // False once any write has failed; the failure sticks until Create.
  bool ok() const { return ok_; }

  void Write(std::string_view bytes);
  // Bytes written so far, buffered ones included.
  long long size() const { return written_; }
  bool Flush();
  // Flushes and closes; false when anything failed since Create.
  bool Close();

 private:
  platform::File file_;
  std::string buffer_;
  long long written_ = 0;
  // The file is ours from Create on: where the next piece goes is known
  // without asking the file system.
  long long flushed_ = 0;
  bool ok_ = true;
};

}  // namespace satchel
