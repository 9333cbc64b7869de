// The import: each reply of the reply file appended to the message base of
// its conference, one lock per run of replies to the same conference.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "host/message_base.h"
#include "host/user_records.h"
#include "reply/import_table.h"
#include "reply/reply_file.h"
#include "reply/reply_upload.h"
#include "terminal/output.h"

namespace satchel {

namespace rf = replyfile;

namespace {

constexpr int kFirstBlankRow = 4;
constexpr int kLastBlankRow = 23;
constexpr int kTableRow = 8;
constexpr int kLockFailurePause = 3;
constexpr std::size_t kMinLookupName = 5;
constexpr std::size_t kConfNameWidth = 25;
// Bytes of replies gathered before they are written to the base in one piece.
constexpr std::size_t kPendingBytes = 256 * 1024;

std::string ConferenceName(const Session& s, long long conference) {
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (element >= s.host.ConferenceTable.size()) return std::string(kConfNameWidth, ' ');
  return PadField(s.host.ConferenceTable[element].ConfName, kConfNameWidth);
}

void ShowConferenceUnavailable(Session& s) {
  SetColour(s, TextColour::White);
  PrintLine(s, std::string(kCrLf) + " Your packet has mail in it for a conference number");
  PrintLine(s, " which is unavailable on this bbs.");
  SetColour(s, TextColour::Green);
  PrintLine(s, " The highest conference available is #" + PrintedNumber(s.host.ConferenceCount - 1) + "!");
}

// A header whose block count cannot be right, or whose blocks the file does
// not hold: where the next reply starts is unknown, so importing ends here.
void ShowDamagedReply(Session& s, int reply_number) {
  SetColour(s, TextColour::Red);
  PrintLine(s, std::string(kCrLf) + " Reply #" + std::to_string(reply_number) + " in your packet is damaged.");
  PrintLine(s, " It and the replies after it need to be re-sent!");
}

void ShowBaseFailure(Session& s, const char* what, long long conference) {
  PrintLine(s, std::string(kCrLf) + what + "  Messages to " + TrimField(ConferenceName(s, conference)));
  PrintLine(s, "need to be re-sent!");
  SendText(s, "\a");
  s.clock.WaitSeconds(kLockFailurePause);
}

MessageFields ToMessageFields(const ReplyHeaderFields& h, std::string_view text) {
  const std::int32_t reference =
      h.Reference > 0 && h.Reference <= INT32_MAX ? static_cast<std::int32_t>(h.Reference) : 0;
  // No conference data the door reads marks a conference as echoed.
  constexpr bool kEcho = false;
  return MessageFields{h.Status, reference, static_cast<int>(h.BlockCount), h.Date, h.Time, h.To, h.From,
                       h.Subject, kEcho, text};
}

}  // namespace

void ImportReplies(Session& s) {
  platform::File file;
  if (!OpenReplyFile(s, file)) {
    s.reply.ImportedCount = 0;
    s.reply.PassedIdCheck = false;
    return;
  }
  ImportReplies(s, file);
}

void ImportReplies(Session& s, const platform::File& file) {
  ReplyState& r = s.reply;
  r.ImportedCount = 0;
  r.PassedIdCheck = false;
  platform::Screen& screen = s.console.screen();
  screen.BlankRows(kFirstBlankRow, kLastBlankRow);
  screen.MoveCursor(kTableRow, 1);

  const long long length = file.Size();
  if (!IsReplyFileFor(file.ReadAt(0, rf::kBbsIdWidth), s.config.BbsId)) return;
  r.PassedIdCheck = true;

  SetColour(s, TextColour::Red);
  PrintLine(s, "Conference                 To                         Subject");
  SetColour(s, TextColour::Green);
  PrintLine(s, "-------------------------  -------------------------  -------------------------");

  // The bases' files stay open from one run to the next; the lock does not.
  KeptBaseFiles kept_files;
  std::unique_ptr<LockedMessageBase> base;
  long long locked_conference = -1;
  std::string conference_name;  // of locked_conference, as the table shows it
  // Replies are read in order: most reads come from the piece read last.
  platform::FileWindow window(file);
  // An addressee marked once for a conference needs no second mark.
  MailWaitingMarks marks;

  // Replies of one run are laid out in the base's form as they are read and
  // go into the base in one write; only once they are stored are they
  // shown, counted and marked.
  MessageRun run;
  ImportTable table;
  std::vector<std::string> to_mark;
  auto drop_run = [&] {
    run.Clear();
    table.Clear();
    to_mark.clear();
  };
  // With finish, the base is finished too, whether or not the run is stored.
  auto store_run = [&](bool finish) -> bool {
    if (run.Messages() == 0) {
      if (finish && base) FinishMessageBase(*base);
      return true;
    }
    const std::size_t count = run.Messages();
    const bool stored = finish ? WriteRunAndFinish(*base, run) : WriteRun(*base, run);
    if (stored) {
      r.ImportedCount += static_cast<int>(count);
      table.Show(s);
      for (const std::string& addressee : to_mark) marks.Mark(s, addressee, static_cast<int>(locked_conference));
    } else {
      ShowBaseFailure(s, "Unable to WRITE the message file.", locked_conference);
    }
    drop_run();
    return stored;
  };

  const auto block = static_cast<long long>(rf::kBlock);
  int reply_number = 0;
  bool stopped = false;
  std::array<char, rf::kBlock> head_copy;
  for (long long at = block; at < length;) {
    ++reply_number;
    const std::string_view read = window.Read(at, rf::kBlock);
    const bool whole = read.size() == rf::kBlock;
    // The text is read next, which may move the window off the header.
    std::copy(read.begin(), read.end(), head_copy.begin());
    const std::string_view head(head_copy.data(), read.size());
    const ReplyHeaderFields h = DecodeReplyHeaderFields(head);
    const long long blocks = h.BlockCount;
    if (!whole || blocks < 1 || blocks > rf::kMaxBlocks || at + blocks * block > length) {
      if (store_run(true)) ShowDamagedReply(s, reply_number);
      stopped = true;
      break;
    }
    const long long c = h.Conference;
    if (c < 0 || c > s.host.ConferenceCount - 1 || c >= kConfSlots) {
      if (store_run(true)) ShowConferenceUnavailable(s);
      stopped = true;
      break;
    }
    const bool skipped = !s.host.ConfRegistered[static_cast<std::size_t>(c)];

    if (!base || c != locked_conference) {
      if (!store_run(true)) {
        stopped = true;
        break;
      }
      base.reset();
      base = LockMessageBase(s, static_cast<int>(c), &kept_files);
      if (!base) {
        ShowBaseFailure(s, "Unable to LOCK the message file.", c);
        stopped = true;
        break;
      }
      locked_conference = c;
      conference_name = ConferenceName(s, c);
    }

    const auto text_size = static_cast<std::size_t>((blocks - 1) * block);
    const std::string_view text = window.Read(at + block, text_size);
    at += blocks * block;
    if (skipped) continue;

    if (!StageMessage(*base, run, ToMessageFields(h, text))) {
      // A run the base cannot take is refused as a whole.
      drop_run();
      ShowBaseFailure(s, "Unable to WRITE the message file.", locked_conference);
      stopped = true;
      break;
    }
    table.Add(conference_name, h.To, h.Subject);
    const std::string_view addressee = TrimmedView(h.To);
    if (s.config.ReplyImportOption && addressee.size() >= kMinLookupName && !marks.Marked(addressee, static_cast<int>(c)))
      to_mark.emplace_back(addressee);
    if (run.Size() >= kPendingBytes && !store_run(false)) {
      stopped = true;
      break;
    }
  }
  if (!stopped) store_run(true);
  if (base) FinishMessageBase(*base);  // when a stop left it locked
}

}  // namespace satchel
