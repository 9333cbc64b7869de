// Reading a range of a base's messages in windows, for the export.
#include "host/message_base_range.h"

#include <algorithm>
#include <cstring>

#include "host/mbf.h"

namespace satchel {

namespace mb = msgbase;

// The range is emptied before anything is opened, so after a failed Open pos_ stays above last_
// and Next returns false without touching the unset window_.
bool MessageRangeReader::Open(std::string_view message_path, std::int32_t first, std::int32_t last) {
  window_.reset();
  base_.Close();
  index_.Close();
  entries_.clear();
  pos_ = 0;
  last_ = -1;
  if (message_path.empty() || !base_.Open(message_path, platform::File::Mode::Read) ||
      !index_.Open(IndexPathFor(message_path), platform::File::Mode::Read)) {
    base_.Close();
    return false;
  }
  window_.emplace(base_);
  base_size_ = base_.Size();
  // Whole division drops a partial entry at the end: 4098 bytes give 1024 records.
  const long long records = index_.Size() / static_cast<long long>(mb::kIndexRecord);
  pos_ = std::max<long long>(first, 1);
  last_ = std::min<long long>(last, records);
  return true;
}

// A miss reloads entries_ starting at pos itself, so an ascending walk over 1..3000 reads the
// index at 1, 1025 and 2049. Next passes only pos <= last_, which keeps count at 1 or more.
std::int32_t MessageRangeReader::EntryAt(long long pos) {
  const long long in_window = pos - entries_first_;
  if (entries_.empty() || in_window < 0 ||
      static_cast<std::size_t>(in_window) * mb::kIndexRecord >= entries_.size()) {
    const long long count = std::min<long long>(kIndexWindow, last_ - pos + 1);
    entries_ = index_.ReadAt((pos - 1) * static_cast<long long>(mb::kIndexRecord),
                             static_cast<std::size_t>(count) * mb::kIndexRecord);
    entries_first_ = pos;
  }
  const std::size_t at = static_cast<std::size_t>(pos - entries_first_) * mb::kIndexRecord;
  // An index cut short meanwhile ends the range.
  if (at + mb::kIndexRecord > entries_.size()) {
    last_ = pos - 1;
    return 0;
  }
  return MbfToLong(std::string_view(entries_).substr(at, mb::kIndexRecord));
}

bool MessageRangeReader::Next() {
  while (pos_ <= last_) {
    // pos_ moves on before the checks, so each continue below goes to the next entry.
    const std::int32_t block = EntryAt(pos_++);
    if (block <= 0) continue;  // never written or removed, or past the index's end
    const long long offset = static_cast<long long>(block - 1) * static_cast<long long>(mb::kBlock);
    // base_size_ dates from Open, so blocks appended since then are passed over. Block 5 starts at
    // byte 512 and needs a size of at least 640.
    if (offset + static_cast<long long>(mb::kBlock) > base_size_) continue;
    const std::string_view header = window_->Read(offset, mb::kBlock);
    if (header.size() < mb::kBlock) continue;
    std::memcpy(block_, header.data(), mb::kBlock);
    // The header's views point into block_, so they change with the next header copied there.
    header_ = ViewMessageHeader(std::string_view(block_, mb::kBlock));
    if (header_.BlockCount < 1) continue;
    offset_ = offset;
    return true;
  }
  return false;
}

std::string_view MessageRangeReader::Text() {
  // A BlockCount of 3 asks for 256 bytes, and 1, a header alone, for none.
  return window_->Read(offset_ + static_cast<long long>(mb::kBlock),
                      static_cast<std::size_t>(header_.BlockCount - 1) * mb::kBlock);
}

}  // namespace satchel
