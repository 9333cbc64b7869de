// MESSAGES.DAT and the export of one conference from its host message base.
#include "packet/qwk_messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "host/mbf.h"
#include "host/message_base_format.h"
#include "packet/qwk_index.h"
#include "session/prompts.h"
#include "terminal/caller_keys.h"

namespace satchel {

namespace {

constexpr char kTearMark[] = "\xE3---";
constexpr char kTearLine[] = "\xE3---\xE3";
constexpr char kProgramTag[] = " \xFE Satchel 1.0 \xFE ";
// The tear line is looked for only near the end of the text.
constexpr std::size_t kTearWindow = 256;
// Index entries are read this many at a time.
constexpr std::size_t kIndexChunk = 1024;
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

// What follows the body, tear line or not, with a block of spaces after
// it to take the padding from.
struct TextEnds {
  explicit TextEnds(std::string_view tagline_text) {
    without_tear = std::string(kProgramTag) + std::string(tagline_text) + kPadding;
    with_tear = kTearLine + without_tear;
  }
  std::string_view For(const TextPieces& p) const {
    const std::string& end = p.tear_line ? with_tear : without_tear;
    return std::string_view(end).substr(0, end.size() - kPadding.size() + p.padding);
  }
  std::string with_tear, without_tear;
};


void PutText(char* block, std::size_t off, std::string_view text, std::size_t width) {
  std::memcpy(block + off, text.data(), std::min(text.size(), width));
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

bool IsPrivateStatus(char status) {
  switch (status) {
    case '*': case '+': case '~': case '`': case '%': case '^': case '!': case '#': case '$':
      return true;
    default:
      return false;
  }
}

Selection SelectMessage(const CallerState& caller, const MessageHeaderView& message) {
  Selection sel;
  const std::string_view user = TrimmedView(caller.UserName);
  sel.to = message.To;
  if (sel.to.find("@USER@") != std::string_view::npos) sel.to = user;

  bool mark = false;
  if (sel.to == user) {
    mark = true;
    sel.to_caller = true;
  } else {
    if (caller.OnlyToYou.on) return sel;
    if (sel.to.starts_with("ALL")) {
      if (!caller.IncludeAll.on) return sel;
    } else if (message.From == user) {
      if (!caller.ReceiveFromYou.on) return sel;
      mark = true;
    }
  }
  if (IsPrivateStatus(message.Status) && !mark) return sel;
  sel.exported = true;
  sel.personal = mark;
  return sel;
}

std::string PacketText(std::string_view host_text, std::string_view tagline_text) {
  const TextPieces pieces = PiecesOf(host_text, tagline_text);
  std::string text(pieces.body);
  text += TextEnds(tagline_text).For(pieces);
  return text;
}

std::string QwkHeader(const MessageHeaderView& m, std::string_view to, std::size_t text_blocks,
                      int conference) {
  std::string block(qwkmsg::kBlock, ' ');
  PutQwkHeader(block.data(), m, to, text_blocks, conference);
  return block;
}

ExportResult ExportConference(Session& s, OpenPacket& packet, int conference, std::int32_t first,
                              std::int32_t last) {
  PacketState& p = s.packet;
  const ConferenceEntry* entry = ConferenceAt(s.host, conference);
  if (entry == nullptr) return ExportResult::BaseUnavailable;
  const std::string path = TrimField(entry->ConfMessagePath);

  platform::File base, index;
  if (path.empty() || !base.Open(path, platform::File::Mode::Read) ||
      !index.Open(path + ".NDX", platform::File::Mode::Read)) {
    return ExportResult::BaseUnavailable;
  }
  const long long base_size = base.Size();
  const long long index_records = index.Size() / static_cast<long long>(msgbase::kIndexRecord);
  const long long first_pos = std::max<long long>(first, 1);
  const long long last_pos = std::min<long long>(last, index_records);

  // Headers and texts are taken in ascending order: most come from the
  // piece of the file read last.
  platform::FileWindow window(base);
  const TextEnds ends(s.config.TaglineText);
  char host_header[msgbase::kBlock];
  char qwk_header[qwkmsg::kBlock];
  std::string chunk;
  long long chunk_first = 0;  // index position of chunk's first entry
  for (long long pos = first_pos; pos <= last_pos; ++pos) {
    const long long in_chunk = pos - chunk_first;
    if (chunk.empty() || in_chunk < 0 ||
        static_cast<std::size_t>(in_chunk) * msgbase::kIndexRecord >= chunk.size()) {
      const long long count = std::min<long long>(kIndexChunk, last_pos - pos + 1);
      chunk = index.ReadAt((pos - 1) * static_cast<long long>(msgbase::kIndexRecord),
                           static_cast<std::size_t>(count) * msgbase::kIndexRecord);
      chunk_first = pos;
      if (chunk.size() < msgbase::kIndexRecord) break;
    }
    const std::size_t at = static_cast<std::size_t>(pos - chunk_first) * msgbase::kIndexRecord;
    if (at + msgbase::kIndexRecord > chunk.size()) break;
    const std::int32_t record = MbfToLong(std::string_view(chunk).substr(at, msgbase::kIndexRecord));
    if (record <= 0) continue;  // never written or removed

    const long long offset = static_cast<long long>(record - 1) * static_cast<long long>(msgbase::kBlock);
    if (offset + static_cast<long long>(msgbase::kBlock) > base_size) continue;
    const std::string_view header = window.Read(offset, msgbase::kBlock);
    if (header.size() < msgbase::kBlock) continue;
    // Reading the text may move the window away from the header.
    std::memcpy(host_header, header.data(), msgbase::kBlock);
    const MessageHeaderView message = ViewMessageHeader(std::string_view(host_header, msgbase::kBlock));
    if (message.BlockCount < 1) continue;

    const Selection sel = SelectMessage(s.caller, message);
    if (!sel.exported) continue;
    if (sel.to_caller) ++p.ConfPersonal;

    AppendIndexRecord(packet.ConferenceIndex, p.RunningBlock, conference);
    ++p.ConfCaptured;
    if (sel.personal) AppendIndexRecord(packet.PersonalIndex, p.RunningBlock, conference);

    // A text cut short by the end of the file is taken as far as it goes.
    const std::string_view host_text =
        window.Read(offset + static_cast<long long>(msgbase::kBlock),
                    static_cast<std::size_t>(message.BlockCount - 1) * msgbase::kBlock);
    const TextPieces pieces = PiecesOf(host_text, s.config.TaglineText);
    const std::size_t text_blocks = pieces.size() / qwkmsg::kBlock;
    PutQwkHeader(qwk_header, message, sel.to, text_blocks, conference);
    packet.Messages.Write(std::string_view(qwk_header, qwkmsg::kBlock));
    packet.Messages.Write(pieces.body);
    packet.Messages.Write(ends.For(pieces));
    p.RunningBlock += static_cast<std::int32_t>(text_blocks) + 1;
    p.LastExported = message.Number;
    if (!packet.Messages.ok() || !packet.ConferenceIndex.ok() || !packet.PersonalIndex.ok()) {
      return ExportResult::WriteFailed;
    }

    if (p.PacketCaptured + p.ConfCaptured >= s.run.MaxMessages || CheckAbortKey(s)) {
      p.ScanStop = true;
      break;
    }
  }
  return ExportResult::Done;
}

}  // namespace satchel
