// Reading the reply file: its identifier, each reply's header fields and
// text blocks.
#include "formats/reply_file.h"

#include <algorithm>

#include "common/text.h"
#include "formats/packet_names.h"

namespace satchel {

namespace rf = replyfile;

// Spaces inside the number are skipped, not treated as its end: " -1 2x9" passes the blank and the
// minus sign, takes 1 and 2, stops at x and gives -12.
long long DecimalField(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && field[i] == '-') {
    negative = true;
    ++i;
  }
  long long value = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

ReplyHeaderFields DecodeReplyHeaderFields(std::string_view block) {
  static const std::string kBlank(rf::kBlock, ' ');
  // The blank block is exactly one block long, so this calls itself only once, and being static it
  // outlives the views returned. Its block count reads as 0, which Next reports as Damaged.
  if (block.size() < rf::kBlock) return DecodeReplyHeaderFields(kBlank);
  auto field = [&](std::size_t off, std::size_t width) { return block.substr(off, width); };
  ReplyHeaderFields h;
  h.Status = block[rf::kStatus];
  h.Conference = DecimalField(field(rf::kConference, rf::kConferenceWidth));
  h.Date = field(rf::kDate, rf::kDateWidth);
  h.Time = field(rf::kTime, rf::kTimeWidth);
  h.To = field(rf::kTo, rf::kNameWidth);
  h.From = field(rf::kFrom, rf::kNameWidth);
  h.Subject = field(rf::kSubject, rf::kNameWidth);
  h.Reference = DecimalField(field(rf::kReference, rf::kReferenceWidth));
  h.BlockCount = DecimalField(field(rf::kBlockCount, rf::kBlockCountWidth));
  return h;
}

std::string ReplyFileId(const platform::File& file) { return file.ReadAt(0, rf::kBbsIdWidth); }

bool IsReplyFileFor(std::string_view first_block, std::string_view bbs_id) {
  // Only the file's side is upper-cased, so bbs_id has to come in upper case to match.
  const std::string id = UpperAscii(first_block.substr(0, std::min(first_block.size(), rf::kBbsIdWidth)));
  return id.find(bbs_id) != std::string::npos;
}

ReplyFileCheck CheckReplyFile(const platform::File& file, std::string_view bbs_id) {
  if (file.Size() < static_cast<long long>(rf::kBlock)) return ReplyFileCheck::TooShort;
  constexpr std::string_view kProducer = "PRODUCED BY";
  // Read separately because the notice's 11 characters do not fit in the 8 bytes ReplyFileId
  // returns.
  const std::string first = UpperAscii(file.ReadAt(0, kProducer.size()));
  if (first == kProducer) return ReplyFileCheck::Ours;
  return IsReplyFileFor(ReplyFileId(file), bbs_id) ? ReplyFileCheck::Ours : ReplyFileCheck::OtherBbs;
}

std::string ReplyFilePath(std::string_view work_directory, std::string_view bbs_id) {
  return InDirectory(work_directory, std::string(bbs_id) + ".MSG");
}

bool OpenReplyFile(std::string_view work_directory, std::string_view bbs_id, platform::File& file) {
  if (work_directory.empty() || bbs_id.empty()) return false;
  return file.OpenUntrusted(ReplyFilePath(work_directory, bbs_id));
}

ReplyFileReader::ReplyFileReader(const platform::File& file)
    : length_(file.Size()), next_(static_cast<long long>(rf::kBlock)), window_(file) {}

ReplyFileReader::Step ReplyFileReader::Next() {
  // Once stopped, by the end or by a damaged header, every further call gives End.
  if (stopped_ || next_ >= length_) {
    stopped_ = true;
    return Step::End;
  }
  // Counted before the header is checked, so a damaged one has its number and offset too.
  ++number_;
  at_ = next_;
  const std::string_view read = window_.Read(at_, rf::kBlock);
  // header_ views head_, not the window, so it survives the window moving when Text reads.
  std::copy(read.begin(), read.end(), head_.begin());
  header_ = DecodeReplyHeaderFields(std::string_view(head_.data(), read.size()));
  // The count includes the header. With 512 bytes left from at_, 4 blocks pass and 5 are Damaged;
  // dividing the remainder rounds a partial last block away.
  const long long blocks = header_.BlockCount;
  // A reply too long for a host message still says where the next one is.
  if (read.size() != rf::kBlock || blocks < 1 || blocks > (length_ - at_) / static_cast<long long>(rf::kBlock)) {
    stopped_ = true;
    return Step::Damaged;
  }
  // At least one block on and never past length_, so the walk must end. A header at 128 with count
  // 3 puts the next at 512.
  next_ = at_ + blocks * static_cast<long long>(rf::kBlock);
  return Step::Reply;
}

std::string_view ReplyFileReader::Text() {
  // Before the first Next the count is 0, and one less would turn into a huge unsigned length.
  if (header_.BlockCount < 1) return {};
  return window_.Read(at_ + static_cast<long long>(rf::kBlock),
                      static_cast<std::size_t>(header_.BlockCount - 1) * rf::kBlock);
}

}  // namespace satchel
