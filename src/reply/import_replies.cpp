// The import: each reply of the reply file appended to the message base of
// its conference, one lock per run of replies to the same conference.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/message_base.h"
#include "host/user_records.h"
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
// Replies gathered before they are written to the base in one piece.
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

NewMessage ToNewMessage(const ReplyHeader& h, Bytes text) {
  NewMessage m;
  m.Status = h.Status;
  m.Reference = h.Reference > 0 && h.Reference <= INT32_MAX ? static_cast<std::int32_t>(h.Reference) : 0;
  m.BlockCount = static_cast<int>(h.BlockCount);
  m.Date = h.Date;
  m.Time = h.Time;
  m.To = h.To;
  m.From = h.From;
  m.Subject = h.Subject;
  m.Echo = false;  // no conference data the door reads marks a conference as echoed
  m.Text = std::move(text);
  return m;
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

  std::unique_ptr<LockedMessageBase> base;
  long long locked_conference = -1;
  // Replies are read in order: most reads come from the piece read last.
  platform::FileWindow window(file);
  // An addressee marked once for a conference needs no second mark.
  std::set<std::pair<std::string, long long>> marked;

  // Replies of one run wait here and go into the base in one write; only
  // once they are stored are they shown, counted and marked.
  std::vector<NewMessage> pending;
  std::size_t pending_bytes = 0;
  auto store_pending = [&]() -> bool {
    if (pending.empty()) return true;
    const bool stored = AppendMessages(*base, pending);
    if (stored) {
      for (const NewMessage& m : pending) {
        ++r.ImportedCount;
        SetColour(s, TextColour::Yellow);
        PrintLine(s, ConferenceName(s, locked_conference) + "  " + m.To + "  " + m.Subject);
        const std::string addressee = TrimField(m.To);
        if (s.config.ReplyImportOption && addressee.size() >= kMinLookupName &&
            marked.emplace(addressee, locked_conference).second)
          SetMailWaiting(s, addressee, static_cast<int>(locked_conference));
      }
    } else {
      ShowBaseFailure(s, "Unable to WRITE the message file.", locked_conference);
    }
    pending.clear();
    pending_bytes = 0;
    return stored;
  };

  const auto block = static_cast<long long>(rf::kBlock);
  int reply_number = 0;
  bool stopped = false;
  for (long long at = block; at < length;) {
    ++reply_number;
    const Bytes head(window.Read(at, rf::kBlock));
    const ReplyHeader h = DecodeReplyHeader(head);
    const long long blocks = h.BlockCount;
    if (head.size() < rf::kBlock || blocks < 1 || blocks > rf::kMaxBlocks || at + blocks * block > length) {
      if (store_pending()) ShowDamagedReply(s, reply_number);
      stopped = true;
      break;
    }
    const long long c = h.Conference;
    if (c < 0 || c > s.host.ConferenceCount - 1 || c >= kConfSlots) {
      if (store_pending()) ShowConferenceUnavailable(s);
      stopped = true;
      break;
    }
    const bool skipped = !s.host.ConfRegistered[static_cast<std::size_t>(c)];

    if (!base || c != locked_conference) {
      if (!store_pending()) {
        stopped = true;
        break;
      }
      if (base) FinishMessageBase(*base);
      base.reset();
      base = LockMessageBase(s, static_cast<int>(c));
      if (!base) {
        ShowBaseFailure(s, "Unable to LOCK the message file.", c);
        stopped = true;
        break;
      }
      locked_conference = c;
    }

    Bytes text(window.Read(at + block, static_cast<std::size_t>((blocks - 1) * block)));
    at += blocks * block;
    if (skipped) continue;

    pending_bytes += text.size() + rf::kBlock;
    pending.push_back(ToNewMessage(h, std::move(text)));
    if (pending_bytes >= kPendingBytes && !store_pending()) {
      stopped = true;
      break;
    }
  }
  if (!stopped) store_pending();
  if (base) FinishMessageBase(*base);
}

}  // namespace satchel
