// Reading a reply file as the import's runs.
#include "reply/reply_runs.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "common/bytes.h"
#include "common/text.h"
#include "formats/packet_names.h"
#include "formats/qwk_messages.h"
#include "formats/qwke_header_lines.h"
#include "host/conference_table.h"
#include "session/session.h"

namespace satchel {

namespace rf = replyfile;

namespace {

// A trimmed To name shorter than this is stored with its reply but never listed for mail marking.
constexpr std::size_t kMinLookupName = 5;

MessageFields ToMessageFields(const ReplyHeaderFields& h, std::string_view from, std::string_view text) {
  // A reference outside 1 to INT32_MAX becomes 0, since narrowing it could make it point at some
  // other message.
  const std::int32_t reference =
      h.Reference > 0 && h.Reference <= INT32_MAX ? static_cast<std::int32_t>(h.Reference) : 0;
  // No conference data the door reads marks a conference as echoed.
  constexpr bool kEcho = false;
  return MessageFields{h.Status, reference, static_cast<int>(h.BlockCount), h.Date, h.Time, h.To, from,
                       h.Subject, kEcho, text};
}

}  // namespace

bool ImportMayUse(const Session& s, long long conference) {
  // The range tests come first, so IsAvailable is asked only about a number that the cast to int
  // leaves unchanged.
  return conference >= 0 && conference < s.host.ConferenceCount && conference < kConfSlots &&
         IsAvailable(s.host, s.caller.SecurityLevel, static_cast<int>(conference));
}

void ReplyRun::Clear() {
  stop = Stop::None;
  reply_number = 0;
  conference = -1;
  run.Clear();
  table.Clear();
  fingerprints.clear();
  skipped.clear();
  addressees.clear();
  control.reset();
}

ReplyRunRules::ReplyRunRules(const Session& s)
    : conference_count(s.host.ConferenceCount),
      from(s.caller.UserName),
      mark_mail(s.config.ReplyImportOption),
      fingerprints(s.reply.FingerprintDays > 0 && !s.run.HomeDirectory.empty()) {
  platform::File headers;
  if (!s.config.WorkDirectory.empty() && headers.OpenUntrusted(InDirectory(s.config.WorkDirectory, kHeadersDatName)))
    long_fields = ReadHeadersDat(headers.ReadAll());
  const int named = std::clamp(conference_count, 0, kConfSlots);
  for (int c = 0; c < named; ++c) {
    names.push_back(ImportConferenceName(s, c));
    // Whatever the session did before: an upload first stores as much.
    usable[static_cast<std::size_t>(c)] = ImportMayUse(s, c);
  }
}

// ---- the source

ReplyRunSource::ReplyRunSource(const platform::File& file, ReplyRunRules rules)
    : rules_(std::move(rules)), replies_(file) {}

ReplyRun::Stop ReplyRunSource::ReadHeader() {
  using Stop = ReplyRun::Stop;
  // A header already read is not read again: the one that ended a run is still there when the next
  // call starts.
  if (stop_ != Stop::None || waiting_) return stop_;
  switch (replies_.Next()) {
    case ReplyFileReader::Step::End:
      return stop_ = Stop::End;
    case ReplyFileReader::Step::Damaged:
      return stop_ = Stop::DamagedReply;
    case ReplyFileReader::Step::Reply:
      break;
  }
  waiting_ = true;
  return Stop::None;
}

std::optional<SkipReason> ReplyRunSource::SkipOf() const {
  const ReplyHeaderFields& header = replies_.Header();
  const long long c = header.Conference;
  // The range is tested before usable is indexed. It also keeps c within names, which Next indexes
  // once this function has found no reason to skip.
  if (c < 0 || c > rules_.conference_count - 1 || c >= kConfSlots) return SkipReason::ConferenceUnavailable;
  if (!rules_.usable[static_cast<std::size_t>(c)]) return SkipReason::MayNotPost;
  if (header.BlockCount > rf::kMaxBlocks) return SkipReason::TooLong;
  return std::nullopt;
}

void ReplyRunSource::TakeControl(ReplyRun& out) {
  waiting_ = false;
  const ReplyHeaderFields& header = replies_.Header();
  // A command's number is on its first line.
  const std::string_view text = replies_.Text().substr(0, rf::kBlock);
  const std::string_view field = replies_.Block().substr(rf::kConference, rf::kConferenceWidth);
  out.conference = header.Conference;
  out.control = ReplyRun::Control{ReadControlMessage(field, header.Subject, text), std::string(header.To),
                                  std::string(field)};
}

ReplyHeaderFields ReplyRunSource::WithLongFields(ReplyHeaderFields header, std::string_view& text) {
  const QwkeHeaderLines lines = ReadQwkeHeaderLines(text);
  // A line that does not begin with the header's field is the letter's own
  // text, not the field at greater length.
  const bool line_to = lines.to && ExtendsField(header.To, *lines.to);
  const bool line_subject = lines.subject && ExtendsField(header.Subject, *lines.subject);
  if (line_to) {
    long_to_ = PadField(*lines.to, rf::kNameWidth);
    header.To = long_to_;
  }
  if (line_subject) {
    long_subject_ = PadField(*lines.subject, rf::kNameWidth);
    header.Subject = long_subject_;
  }

  // HEADERS.DAT's fields go where a reader would have put them: lines at
  // the top of the text. A section whose conference disagrees is passed over.
  std::string added;
  if (const auto it = rules_.long_fields.find(replies_.Offset()); it != rules_.long_fields.end()) {
    const HeadersDatFields& f = it->second;
    if (!f.conference || *f.conference == header.Conference) {
      if (!line_to && f.to && f.to->size() > rf::kNameWidth && ExtendsField(header.To, *f.to)) {
        added += "To: " + *f.to + qwkmsg::kLineEnd;
        long_to_ = PadField(*f.to, rf::kNameWidth);
        header.To = long_to_;
      }
      if (!line_subject && f.subject && f.subject->size() > rf::kNameWidth && ExtendsField(header.Subject, *f.subject)) {
        added += "Subject: " + *f.subject + qwkmsg::kLineEnd;
        long_subject_ = PadField(*f.subject, rf::kNameWidth);
        header.Subject = long_subject_;
      }
      if (!added.empty() && !HasHeaderLines(text)) added += qwkmsg::kLineEnd;  // the blank line after them
    }
  }

  // Every reply is stored as the caller's: a From line naming somebody else
  // is kept as text that no reader takes for the sender.
  const GuardedFields from_only{rules_.from, std::nullopt, std::nullopt};
  std::optional<std::string> guarded = GuardHeaderLines(text, from_only);
  if (added.empty() && !guarded) return header;
  text_ = added + (guarded ? *guarded : std::string(text));
  // Whole blocks again; the padding after the text gives up the room first.
  text_.resize(TrimmedView(text_).size());
  const std::size_t blocks = (text_.size() + rf::kBlock - 1) / rf::kBlock;
  if (blocks + 1 > static_cast<std::size_t>(rf::kMaxBlocks)) {
    // No room for more: the long fields stay in the header's 25
    // characters, and the From line loses its first letter instead.
    guarded = GuardHeaderLines(text, from_only, true);
    text_ = guarded ? *guarded : std::string(text);
  } else {
    text_.resize(blocks * rf::kBlock, ' ');
    header.BlockCount = static_cast<long long>(blocks) + 1;
  }
  text = text_;
  return header;
}

void ReplyRunSource::Next(ReplyRun& out) {
  out.Clear();
  for (;;) {
    const ReplyRun::Stop stop = ReadHeader();
    const bool empty = out.run.Messages() == 0 && out.skipped.empty();
    if (stop != ReplyRun::Stop::None) {
      // The run read so far goes first; the stop comes with the next call.
      if (!empty) return;
      out.stop = stop;
      if (stop == ReplyRun::Stop::DamagedReply) out.reply_number = replies_.ReplyNumber();
      stop_ = ReplyRun::Stop::End;
      return;
    }
    if (IsControlMessage(replies_.Header().To)) {
      if (!empty) return;  // the run read so far goes first
      TakeControl(out);
      return;
    }
    const ReplyHeaderFields& read = replies_.Header();
    const long long c = read.Conference;
    const std::optional<SkipReason> skip = SkipOf();
    if (empty) {
      out.conference = c;
    } else if (c != out.conference || skip.has_value() != !out.skipped.empty()) {
      return;  // the header begins the next run
    }
    waiting_ = false;
    if (skip) {
      out.skipped.push_back({*skip, std::string(read.To), std::string(read.Subject)});
      continue;
    }
    std::string_view text = replies_.Text();
    const ReplyHeaderFields header = WithLongFields(read, text);
    const auto slot = static_cast<std::size_t>(c);
    if (!out.run.Add(ToMessageFields(header, rules_.from, text))) {
      // The file ended short of what its length promised.
      stop_ = ReplyRun::Stop::DamagedReply;
      continue;
    }
    out.table.Add(rules_.names[slot], header.To, header.Subject);
    if (rules_.fingerprints) out.fingerprints.push_back(FingerprintOf(c, header.To, header.Subject, text));
    const std::string_view addressee = TrimmedName(header.To);
    if (rules_.mark_mail && addressee.size() >= kMinLookupName) {
      std::set<std::string, std::less<>>& named = named_[c];
      if (named.emplace(NameKey(addressee)).second)
        out.addressees.push_back({out.run.Messages() - 1, std::string(addressee)});
    }
    if (out.run.Size() >= kReplyPieceBytes) return;
  }
}

}  // namespace satchel
