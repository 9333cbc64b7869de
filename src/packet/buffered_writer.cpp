// Buffered sequential writes for the packet files.
#include "packet/buffered_writer.h"

namespace satchel {

// Gathers small writes in buffer_ and puts them into the file in order: flushed_ is the offset of
// the next block, written_ counts the bytes accepted so far. A failed write clears ok_ until the
// next Create, so the result of Close covers all earlier writes.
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

void BufferedWriter::Write(std::string_view bytes) {
  if (!file_.is_open()) {
    ok_ = false;
    return;
  }
  written_ += static_cast<long long>(bytes.size());
  if (buffer_.size() + bytes.size() > kCapacity) {
    Flush();
    // The flush has emptied the buffer, so a block of kCapacity or more can go straight to the
    // file without overtaking earlier bytes.
    if (bytes.size() >= kCapacity) {
      if (!file_.WriteAt(flushed_, bytes)) ok_ = false;
      flushed_ += static_cast<long long>(bytes.size());
      return;
    }
  }
  buffer_.append(bytes);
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
