// Buffered sequential writes for the packet files.
#include "formats/buffered_writer.h"

#include <algorithm>

namespace satchel {

BufferedWriter::~BufferedWriter() {
  if (file_.is_open()) Close();
}

bool BufferedWriter::Create(std::string_view path) {
  if (file_.is_open()) Close();
  buffer_.clear();
  written_ = 0;
  flushed_ = 0;
  ok_ = file_.Open(path, platform::File::Mode::Create);
  if (ok_) buffer_.reserve(kCapacity);
  return ok_;
}

// Every write but the last is a whole buffer at a multiple of its size:
// the file system then never fills the rest of a page or folio only for
// the next write to cover it again.
void BufferedWriter::Write(std::string_view bytes) {
  if (!file_.is_open()) {
    ok_ = false;
    return;
  }
  written_ += static_cast<long long>(bytes.size());
  while (!bytes.empty()) {
    if (buffer_.empty() && bytes.size() >= kCapacity) {
      // Whole buffers' worth straight from the caller's bytes.
      const std::size_t whole = bytes.size() - bytes.size() % kCapacity;
      if (!file_.WriteAt(flushed_, bytes.substr(0, whole))) ok_ = false;
      flushed_ += static_cast<long long>(whole);
      bytes.remove_prefix(whole);
      continue;
    }
    const std::size_t take = std::min(bytes.size(), kCapacity - buffer_.size());
    buffer_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (buffer_.size() == kCapacity) Flush();
  }
}

bool BufferedWriter::Flush() {
  if (!buffer_.empty() && file_.is_open()) {
    if (!file_.WriteAt(flushed_, buffer_)) ok_ = false;
    flushed_ += static_cast<long long>(buffer_.size());
  }
  buffer_.clear();
  return ok_;
}

bool BufferedWriter::Close() {
  if (!file_.is_open()) return ok_;
  Flush();
  file_.Close();
  return ok_;
}

}  // namespace satchel
