// Reading the reply file's header fields.
#include "reply/reply_file.h"

#include <algorithm>

#include "common/text.h"
#include "session/session.h"

namespace satchel {

namespace rf = replyfile;

// Reads as far as the digits go: "12x" gives 12, and a blank field or one starting with a letter
// gives 0.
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
    // Spaces between digits are passed over, so "1 2 " reads as 12.
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The text fields are views into block, which must outlive the result.
ReplyHeaderFields DecodeReplyHeaderFields(std::string_view block) {
  static const std::string kBlank(rf::kBlock, ' ');
  // A short block is dropped whole for a blank one, which is static so that the views into it stay
  // valid after the return.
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

ReplyHeader DecodeReplyHeader(std::string_view block) {
  // A short block reads as if padded with spaces, but for its status byte.
  std::string whole(block.substr(0, std::min(block.size(), rf::kBlock)));
  whole.resize(rf::kBlock, ' ');
  // The fields become strings here because the padded copy they would point into is gone on
  // return.
  ReplyHeader h = DecodeReplyHeaderFields(whole).As<std::string>();
  h.Status = static_cast<char>(ByteAt(block, rf::kStatus));
  return h;
}

bool IsReplyFileFor(std::string_view first_block, std::string_view bbs_id) {
  // Only the identifier field at the start of the block is searched, and bbs_id may stand anywhere
  // in it. The field is put in upper case but bbs_id is not, so the caller must pass it in upper
  // case.
  const std::string id = UpperAscii(first_block.substr(0, std::min(first_block.size(), rf::kBbsIdWidth)));
  return id.find(bbs_id) != std::string::npos;
}

std::string ReplyFilePath(const Session& s) {
  return s.config.WorkDirectory + "\\" + s.config.BbsId + ".MSG";
}

bool OpenReplyFile(const Session& s, platform::File& file) {
  // Without either name there is no path to build, so file is left as it was.
  if (s.config.WorkDirectory.empty() || s.config.BbsId.empty()) return false;
  return file.OpenUntrusted(ReplyFilePath(s));
}

}  // namespace satchel
