// MESSAGES.DAT: the producer block, then each message as its 128-byte
// header block and its text blocks, the text ending in the tagline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/qwk_header.h"
#include "formats/buffered_writer.h"
#include "host/message_base.h"

namespace satchel {

namespace qwkmsg {
inline constexpr char kLineEnd = '\xE3';
// The block count of a host header is one byte: at most 254 text blocks.
inline constexpr std::size_t kMaxTextBlocks = 254;
}  // namespace qwkmsg

// Block 1 of MESSAGES.DAT, 128 bytes.
std::string ProducerBlock();

// The QWK header block of a message whose padded text has text_blocks
// blocks; to is the To field as the packet shows it.
std::string QwkHeader(const MessageHeaderView& message, std::string_view to, std::size_t text_blocks,
                      int conference);

// MESSAGES.DAT as the export writes it, strictly in order and never read
// back. RunningBlock is the block the next message's header goes to.
class MessagesFile {
 public:
  // Creates (or empties) the file and writes the producer block, so that
  // RunningBlock is 2. False when it cannot be created.
  bool Create(std::string_view path, std::string_view tagline_text);
  // Writes one message of the host base: its header block, then its text
  // with the tagline, padded to whole blocks. Returns its block count.
  std::int32_t Write(const MessageHeaderView& message, std::string_view to, std::string_view host_text,
                     int conference);
  std::int32_t RunningBlock() const { return running_block_; }
  // False once any write has failed.
  bool ok() const { return out_.ok(); }
  bool Close() { return out_.Close(); }

 private:
  BufferedWriter out_;
  std::string tagline_;
  // What follows a text, with and without the tear line, and a block of
  // spaces after it to take the padding from.
  std::string with_tear_, without_tear_;
  std::int32_t running_block_ = 0;
};

}  // namespace satchel
