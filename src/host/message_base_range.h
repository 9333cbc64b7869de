// The messages of a range of index positions of one base, read in
// ascending order as the export takes them: the index a window of entries
// at a time, the message file through a window of its own, and a text
// only when it is asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/message_base.h"
#include "host/message_base_format.h"
#include "platform/files.h"

namespace satchel {

class MessageRangeReader {
 public:
  // Index entries read at a time.
  static constexpr std::size_t kIndexWindow = 1024;

  MessageRangeReader() = default;
  MessageRangeReader(const MessageRangeReader&) = delete;
  MessageRangeReader& operator=(const MessageRangeReader&) = delete;

  // Opens the message file and its index for index positions first..last
  // (from 1), cut to the records the index holds. Readers take no lock.
  // False when either file cannot be opened.
  bool Open(std::string_view message_path, std::int32_t first, std::int32_t last);

  // Moves to the next message of the range, passing over entries of 0 or
  // less (no such message), entries pointing past the message file and
  // headers whose block count is 0. False at the end of the range.
  bool Next();
  // The current message's header; its texts live until the next Next.
  const MessageHeaderView& Header() const { return header_; }
  // The current message's text blocks as stored, cut short where the file
  // ends; valid until the next Next or Text.
  std::string_view Text();

 private:
  // The block the index entry at pos points at; 0 past the index's end.
  std::int32_t EntryAt(long long pos);

  platform::File base_, index_;
  // Made afresh for each base: it holds what it read last.
  std::optional<platform::FileWindow> window_;
  long long base_size_ = 0;
  long long pos_ = 0, last_ = -1;  // pos_: the position Next looks at next
  std::string entries_;
  long long entries_first_ = 0;  // index position of entries_'s first entry
  long long offset_ = 0;         // of the current header in the message file
  // The header is copied: reading the text may move the window off it.
  char block_[msgbase::kBlock] = {};
  MessageHeaderView header_;
};

}  // namespace satchel
