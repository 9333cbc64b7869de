// MESSAGES.DAT: the producer block, the header block of a message and its
// text with the tagline.
#include "formats/qwk_messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "common/bytes.h"
#include "formats/qwke_header_lines.h"
#include "host/message_base_format.h"

namespace satchel {

namespace {

constexpr char kTearMark[] = "\xE3---";
constexpr char kTearLine[] = "\xE3---\xE3";
constexpr char kProgramTag[] = " \xFE Satchel 1.0 \xFE ";
// The tear line is looked for only near the end of the text.
constexpr std::size_t kTearWindow = 256;
const std::string kPadding(qwkmsg::kBlock, ' ');

// Looks for "---" first: dashes are rarer in text than the line-end byte.
bool HasTearMark(std::string_view text) {
  for (std::size_t at = text.find("---", 1); at != std::string_view::npos; at = text.find("---", at + 1))
    if (text[at - 1] == kTearMark[0]) return true;
  return false;
}

// The packet text of a message in pieces: the host text without trailing
// spaces and NULs, whether the tear line follows it, the spaces that pad
// the whole to full blocks.
struct TextPieces {
  std::string_view body;
  bool tear_line = false;
  std::size_t tagline = 0;
  std::size_t padding = 0;
  std::size_t size() const {
    return body.size() + (tear_line ? sizeof kTearLine - 1 : 0) + sizeof kProgramTag - 1 + tagline + padding;
  }
};

TextPieces PiecesOf(std::string_view host_text, std::string_view tagline_text) {
  TextPieces p;
  p.body = TrimmedView(host_text);
  std::string_view tail = p.body;
  if (tail.size() > kTearWindow) tail = tail.substr(tail.size() - kTearWindow);
  p.tear_line = !HasTearMark(tail);
  p.tagline = tagline_text.size();
  const std::size_t rest = p.size() % qwkmsg::kBlock;
  if (rest != 0) p.padding = qwkmsg::kBlock - rest;
  return p;
}

// What follows the body: the end made for the tear line or not, cut to the
// padding the pieces need.
std::string_view EndFor(const TextPieces& p, const std::string& with_tear, const std::string& without_tear) {
  const std::string& end = p.tear_line ? with_tear : without_tear;
  return std::string_view(end).substr(0, end.size() - kPadding.size() + p.padding);
}

// An empty field may view nothing at all (a null pointer), which memcpy may not be given.
void PutText(char* block, std::size_t off, std::string_view text, std::size_t width) {
  if (!text.empty()) std::memcpy(block + off, text.data(), std::min(text.size(), width));
}

// A number cut to its field from the right, as a padded decimal text is.
void PutNumber(char* block, std::size_t off, long long n, std::size_t width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  PutText(block, off, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// The QWK header into a block of qwkmsg::kBlock bytes.
void PutQwkHeader(char* block, const MessageHeaderView& m, std::string_view to, std::size_t text_blocks,
                  int conference) {
  using namespace qwkmsg;
  std::memset(block, ' ', kBlock);
  block[kStatus] = m.Status;
  PutNumber(block, kNumber, m.Number, kNumberWidth);
  PutText(block, kDate, m.Date, kDateWidth);
  PutText(block, kTime, m.Time, kTimeWidth);
  PutText(block, kTo, to, kNameWidth);
  PutText(block, kFrom, m.From, kNameWidth);
  PutText(block, kSubject, m.Subject, kNameWidth);
  if (m.Reference >= 1) PutNumber(block, kReference, m.Reference, kReferenceWidth);
  PutNumber(block, kBlockCount, static_cast<long long>(text_blocks) + 1, kBlockCountWidth);
  block[kActiveFlag] = static_cast<char>(msgbase::kActive);
  block[kConference] = static_cast<char>(conference & 0xFF);
  block[kConference + 1] = static_cast<char>((conference >> 8) & 0xFF);
}

}  // namespace

std::string ProducerBlock() {
  std::string block;
  block += PadField("Produced by Qmail...", 20);
  block += PadField("Copyright (C) 1991 by its authors. Rights reserved.", 53);
  block += std::string(7, ' ');
  block += PadField("Above for Compatibility with Qmail", 34);
  block += std::string(14, ' ');
  return block;
}

bool MessagesFile::Create(std::string_view path, std::string_view tagline_text) {
  tagline_ = tagline_text;
  without_tear_ = std::string(kProgramTag) + tagline_ + kPadding;
  with_tear_ = kTearLine + without_tear_;
  running_block_ = 0;
  if (!out_.Create(path)) return false;
  out_.Write(ProducerBlock());
  running_block_ = 2;
  return out_.ok();
}

std::int32_t MessagesFile::Write(const MessageHeaderView& message, std::string_view to, std::string_view host_text,
                                 int conference) {
  // A top line naming another sender, addressee or subject than the
  // header's would be shown by a reader in the header's place.
  const std::optional<std::string> guarded =
      GuardHeaderLines(host_text, GuardedFields{message.From, to, message.Subject});
  const TextPieces pieces = PiecesOf(guarded ? std::string_view(*guarded) : host_text, tagline_);
  const std::size_t text_blocks = pieces.size() / qwkmsg::kBlock;
  char header[qwkmsg::kBlock];
  PutQwkHeader(header, message, to, text_blocks, conference);
  out_.Write(std::string_view(header, qwkmsg::kBlock));
  out_.Write(pieces.body);
  out_.Write(EndFor(pieces, with_tear_, without_tear_));
  const auto blocks = static_cast<std::int32_t>(text_blocks) + 1;
  running_block_ += blocks;
  return blocks;
}

}  // namespace satchel
