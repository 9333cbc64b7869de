// Reading the reply file's header fields.
#include "reply/reply_file.h"

#include <cctype>

#include "session/session.h"

namespace satchel {

namespace rf = replyfile;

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

namespace {

std::string RawField(std::string_view block, std::size_t off, std::size_t width) {
  std::string field(block.substr(std::min(off, block.size()), width));
  field.resize(width, ' ');
  return field;
}

}  // namespace

ReplyHeader DecodeReplyHeader(std::string_view block) {
  ReplyHeader h;
  h.Status = static_cast<char>(ByteAt(block, rf::kStatus));
  h.Conference = DecimalField(RawField(block, rf::kConference, rf::kConferenceWidth));
  h.Date = RawField(block, rf::kDate, rf::kDateWidth);
  h.Time = RawField(block, rf::kTime, rf::kTimeWidth);
  h.To = RawField(block, rf::kTo, rf::kNameWidth);
  h.From = RawField(block, rf::kFrom, rf::kNameWidth);
  h.Subject = RawField(block, rf::kSubject, rf::kNameWidth);
  h.Reference = DecimalField(RawField(block, rf::kReference, rf::kReferenceWidth));
  h.BlockCount = DecimalField(RawField(block, rf::kBlockCount, rf::kBlockCountWidth));
  return h;
}

bool IsReplyFileFor(std::string_view first_block, std::string_view bbs_id) {
  std::string id(first_block.substr(0, std::min(first_block.size(), rf::kBbsIdWidth)));
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id.find(bbs_id) != std::string::npos;
}

std::string ReplyFilePath(const Session& s) {
  return s.config.WorkDirectory + "\\" + s.config.BbsId + ".MSG";
}

bool OpenReplyFile(const Session& s, platform::File& file) {
  if (s.config.WorkDirectory.empty() || s.config.BbsId.empty()) return false;
  return file.OpenUntrusted(ReplyFilePath(s));
}

}  // namespace satchel
