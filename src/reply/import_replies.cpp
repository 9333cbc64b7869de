// The import: each reply of the reply file appended to the message base of
// its conference, one lock per run of replies to the same conference. The
// runs are read ahead while the import writes.
#include <memory>
#include <string>

#include "common/bytes.h"
#include "host/message_base.h"
#include "host/user_records.h"
#include "reply/reply_file.h"
#include "reply/reply_runs.h"
#include "reply/reply_upload.h"
#include "terminal/output.h"

namespace satchel {

namespace rf = replyfile;

namespace {

constexpr int kFirstBlankRow = 4;
constexpr int kLastBlankRow = 23;
constexpr int kTableRow = 8;
constexpr int kLockFailurePause = 3;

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
  PrintLine(s, std::string(kCrLf) + what + "  Messages to " + TrimField(ImportConferenceName(s, conference)));
  PrintLine(s, "need to be re-sent!");
  SendText(s, "\a");
  s.clock.WaitSeconds(kLockFailurePause);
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
  // Each addressee is looked up once, however many conferences mark it.
  MailWaitingMarks marks;

  // A run is shown, counted and marked only once it is stored.
  auto store = [&](ReplyRun& p) -> bool {
    const std::size_t count = p.run.Messages();
    if (count == 0) {
      if (p.ends_lock) FinishMessageBase(*base);
      return true;
    }
    const bool stored = p.ends_lock ? WriteRunAndFinish(*base, p.run) : WriteRun(*base, p.run);
    if (!stored) {
      ShowBaseFailure(s, "Unable to WRITE the message file.", locked_conference);
      return false;
    }
    r.ImportedCount += static_cast<int>(count);
    p.table.Show(s);
    for (const std::string& addressee : p.addressees) marks.Mark(s, addressee, static_cast<int>(locked_conference));
    return true;
  };

  ReplyRunReader reader(file, ReplyRunRules(s));
  for (;;) {
    ReplyRun p = reader.Next();
    if (p.stop != ReplyRun::Stop::None) {
      if (base) FinishMessageBase(*base);
      if (p.stop == ReplyRun::Stop::DamagedReply) ShowDamagedReply(s, p.reply_number);
      if (p.stop == ReplyRun::Stop::UnavailableConference) ShowConferenceUnavailable(s);
      break;
    }
    if (!base || p.conference != locked_conference) {
      if (base) FinishMessageBase(*base);
      base.reset();
      base = LockMessageBase(s, static_cast<int>(p.conference), &kept_files);
      if (!base) {
        ShowBaseFailure(s, "Unable to LOCK the message file.", p.conference);
        break;
      }
      locked_conference = p.conference;
    }
    if (!store(p)) break;
    reader.Recycle(std::move(p));
  }
  if (base) FinishMessageBase(*base);  // when a stop left it locked
}

}  // namespace satchel
