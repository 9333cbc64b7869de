// The import: each reply of the reply file appended to the message base of
// its conference, one lock per run (or piece of a run) of replies to the
// same conference, or named as not stored; the caller's commands carried
// out in their place.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/text.h"
#include "host/conference_table.h"
#include "host/message_base.h"
#include "host/message_base_format.h"
#include "host/user_records.h"
#include "formats/packet_names.h"
#include "formats/reply_file.h"
#include "formats/reply_fingerprints.h"
#include "reply/import_pages.h"
#include "reply/offline_config.h"
#include "reply/reply_runs.h"
#include "reply/reply_upload.h"
#include "reply/skipped_reply.h"
#include "session/error_report.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr int kFirstBlankRow = 4;
constexpr int kLastBlankRow = 23;
constexpr int kTableRow = 8;
constexpr int kLockFailurePause = 3;

void ShowConferenceUnavailable(Session& s, ImportScreen& screen) {
  PrintLine(s, TextColour::White, std::string(kCrLf) + " Your packet has mail in it for a conference number");
  PrintLine(s, " which is unavailable on this bbs.");
  PrintLine(s, TextColour::Green,
            " The highest conference available is #" + PrintedNumber(s.host.ConferenceCount - 1) + "!");
  CountImportLines(s, screen, 4);
}

// A conference's base as the sysop's message names it.
std::string BaseName(const Session& s, long long conference) {
  const ConferenceEntry* entry = ConferenceAt(s.host, conference);
  const std::string path = entry != nullptr ? TrimField(entry->ConfMessagePath) : std::string();
  return path + " (conference " + std::to_string(conference) + ")";
}

// A header whose block count cannot be right, or whose blocks the file does
// not hold: where the next reply starts is unknown, so importing ends here.
void ShowDamagedReply(Session& s, ImportScreen& screen, int reply_number) {
  PrintLine(s, TextColour::Red,
            std::string(kCrLf) + " Reply #" + std::to_string(reply_number) + " in your packet is damaged.");
  PrintLine(s, " It and the replies after it need to be re-sent!");
  CountImportLines(s, screen, 3);
}

// The caller is rung and given time to read why a base took nothing.
void RingAndPause(Session& s) {
  SendText(s, "\a");
  s.clock.WaitSeconds(kLockFailurePause);
}

void ShowBaseFailure(Session& s, ImportScreen& screen, const char* what, long long conference) {
  PrintLine(s, std::string(kCrLf) + what + "  Messages to " + TrimField(ImportConferenceName(s, conference)));
  PrintLine(s, "need to be re-sent!");
  RingAndPause(s);
  CountImportLines(s, screen, 3);
}

void ShowDamagedBase(Session& s, ImportScreen& screen, long long conference) {
  const std::string name = TrimField(ImportConferenceName(s, conference));
  const std::string text = "The message base of " + name + " is damaged; messages to " + name + " need to be re-sent!";
  PrintWrappedLine(s, std::string(kCrLf) + text);
  RingAndPause(s);
  CountImportLines(s, screen, 1 + static_cast<int>(WrapWords(text, kLineWidth).size()));
}

// The stored replies' lines, a page at a time.
void ShowTable(Session& s, ImportScreen& screen, const ImportTable& table) {
  for (std::size_t from = 0; from < table.Lines() && !screen.quiet;) {
    const std::size_t count = std::min(table.Lines() - from, ImportLinesBeforePause(s, screen));
    table.Show(s, from, count);
    from += count;
    CountImportLines(s, screen, static_cast<int>(count));
  }
}

// The import of one reply file: the files and names it keeps from one run
// to the next, and what it found out about bases that store nothing more.
class Import {
 public:
  Import(Session& s, ImportScreen& screen);
  int imported() const { return imported_; }
  ~Import();
  void Skip(const ReplyRun& p);
  void Store(ReplyRun& p);

 private:
  // Under the base's lock: drops the replies of the run that a base held
  // before this upload, and names them. Two alike in one packet are the
  // caller's to send: both are stored.
  void DropStored(ReplyRun& p);
  void LogProblems();
  // Lines for messages [from, to) of the run, which no base stored.
  void Refuse(const ReplyRun& p, std::size_t from, std::size_t to, SkipReason why);
  void ReportFull(long long conference);

  Session& s_;
  ImportScreen& screen_;
  int imported_ = 0;
  // The bases' files stay open from one run to the next; the lock does not.
  KeptBaseFiles kept_files_;
  // Each addressee is looked up once, however many conferences mark it.
  MailWaitingMarks marks_;
  // Bases that take no more replies in this import, and why: each is
  // reported once, not tried again.
  std::map<long long, SkipReason> refused_;
  bool told_unavailable_ = false;
  std::unique_ptr<FingerprintFile> fingerprints_;  // when they are kept
  // To and Subject of the run's replies found stored.
  std::vector<std::pair<std::string, std::string>> already_stored_;
  std::unordered_set<std::uint64_t> added_;  // fingerprints by this upload
};

Import::Import(Session& s, ImportScreen& screen) : s_(s), screen_(screen) {
  if (s.reply.FingerprintDays > 0 && !s.run.HomeDirectory.empty())
    fingerprints_ = std::make_unique<FingerprintFile>(InDirectory(s.run.HomeDirectory, kFingerprintFileName),
                                                      s.reply.FingerprintDays, s.clock.Today());
}

Import::~Import() { LogProblems(); }

void Import::LogProblems() {
  if (!fingerprints_) return;
  for (const std::string& problem : fingerprints_->TakeProblems()) LogForSysop(s_, problem);
}

void Import::DropStored(ReplyRun& p) {
  const std::size_t count = p.run.Messages();
  if (p.fingerprints.size() != count) return;
  std::vector<bool> drop(count, false);
  std::vector<ReplyFingerprint> kept;
  std::vector<std::pair<std::string, std::string>> dropped_to;  // To, Subject
  for (std::size_t i = 0; i < count; ++i) {
    const ReplyFingerprint& f = p.fingerprints[i];
    if (fingerprints_->Contains(f) && !added_.contains(f.value)) {
      drop[i] = true;
      dropped_to.emplace_back(FieldView(p.run.Header(i), msgbase::kTo, msgbase::kNameWidth),
                              FieldView(p.run.Header(i), msgbase::kSubject, msgbase::kNameWidth));
    } else {
      kept.push_back(f);
    }
  }
  if (dropped_to.empty()) return;
  p.run.Drop(drop);
  p.table.Drop(drop);
  p.fingerprints = std::move(kept);
  // The addressees' messages, counted among those kept.
  std::vector<std::size_t> new_index(count, 0);
  for (std::size_t i = 0, n = 0; i < count; ++i)
    if (!drop[i]) new_index[i] = n++;
  std::vector<ReplyRun::Addressee> addressees;
  for (ReplyRun::Addressee& a : p.addressees)
    if (!drop[a.message]) addressees.push_back({new_index[a.message], std::move(a.name)});
  p.addressees = std::move(addressees);
  for (auto& dropped : dropped_to) already_stored_.push_back(std::move(dropped));
}

void Import::Skip(const ReplyRun& p) {
  if (p.skipped.front().reason == SkipReason::ConferenceUnavailable && !told_unavailable_) {
    ShowConferenceUnavailable(s_, screen_);
    told_unavailable_ = true;
  }
  for (const ReplyRun::Skipped& r : p.skipped) ShowSkippedReply(s_, screen_, p.conference, r.to, r.subject, r.reason);
}

void Import::Refuse(const ReplyRun& p, std::size_t from, std::size_t to, SkipReason why) {
  for (std::size_t i = from; i < to; ++i)
    ShowSkippedReply(s_, screen_, p.conference, FieldView(p.run.Header(i), msgbase::kTo, msgbase::kNameWidth),
                     FieldView(p.run.Header(i), msgbase::kSubject, msgbase::kNameWidth), why);
}

void Import::ReportFull(long long conference) {
  WriteCallerLog(s_, "      Message base of " + TrimField(ImportConferenceName(s_, conference)) + " is full");
  EndLogLine(s_);
}

// A run is shown, counted and marked only once it is stored, and only once
// its base is finished: nothing waits on the caller's line with a base
// locked, whatever the caller does meanwhile.
void Import::Store(ReplyRun& p) {
  const long long c = p.conference;
  const std::size_t count = p.run.Messages();
  if (const auto it = refused_.find(c); it != refused_.end()) {
    Refuse(p, 0, count, it->second);
    return;
  }
  LockFailure failure = LockFailure::None;
  std::unique_ptr<LockedMessageBase> base =
      LockMessageBase(s_.host, s_.clock, static_cast<int>(c), &kept_files_, &failure);
  if (!base) {
    const SkipReason why = failure == LockFailure::Damaged ? SkipReason::BaseDamaged : SkipReason::BaseLocked;
    refused_[c] = why;
    ReportFailure(s_, {"locking the message base", BaseName(s_, c),
                       why == SkipReason::BaseDamaged
                           ? "its header disagrees with its index (satchel --check names what is wrong)"
                           : "another node held its lock through every try"});
    if (why == SkipReason::BaseDamaged) {
      ShowDamagedBase(s_, screen_, c);
    } else {
      ShowBaseFailure(s_, screen_, "Unable to LOCK the message file.", c);
    }
    Refuse(p, 0, count, why);
    return;
  }
  // Another node may be storing the same packet: the fingerprints are
  // checked and written with the base locked, and count only once their
  // replies are in it.
  const bool checked = fingerprints_ && !p.fingerprints.empty() && fingerprints_->Lock(s_.clock);
  already_stored_.clear();
  if (checked) DropStored(p);
  const std::size_t left = p.run.Messages();

  // A base at its limit takes what fits; the To fields of the rest are
  // kept for their lines before the run drops them.
  const std::size_t fits = std::min(left, base->Room());
  std::vector<std::pair<std::string, std::string>> full_to;  // To, Subject
  for (std::size_t i = fits; i < left; ++i)
    full_to.emplace_back(FieldView(p.run.Header(i), msgbase::kTo, msgbase::kNameWidth),
                         FieldView(p.run.Header(i), msgbase::kSubject, msgbase::kNameWidth));
  p.run.KeepFirst(fits);
  p.table.KeepFirst(fits);
  if (p.fingerprints.size() > fits) p.fingerprints.resize(fits);

  const bool stored = base->WriteAndFinish(p.run);
  base.reset();
  if (checked) {
    if (stored && fingerprints_->Add(p.fingerprints))
      for (const ReplyFingerprint& f : p.fingerprints) added_.insert(f.value);
    fingerprints_->Unlock();
    LogProblems();
  }
  const std::vector<std::pair<std::string, std::string>> already = std::move(already_stored_);
  if (!stored) {
    const std::optional<platform::FileFailure> failed = platform::TakeFileFailure();
    ReportFailure(s_, failed ? Failure{failed->operation, FailurePath(*failed), failed->cause}
                             : Failure{"writing the message base", BaseName(s_, c), "the cause is unknown"});
    refused_[c] = SkipReason::WriteFailed;
    ShowBaseFailure(s_, screen_, "Unable to WRITE the message file.", c);
    Refuse(p, 0, fits, SkipReason::WriteFailed);
    for (const auto& [to, subject] : full_to) ShowSkippedReply(s_, screen_, c, to, subject, SkipReason::WriteFailed);
    for (const auto& [to, subject] : already) ShowSkippedReply(s_, screen_, c, to, subject, SkipReason::AlreadyStored);
    return;
  }
  imported_ += static_cast<int>(fits);
  ShowTable(s_, screen_, p.table);
  for (const auto& [to, subject] : already) ShowSkippedReply(s_, screen_, c, to, subject, SkipReason::AlreadyStored);
  for (const ReplyRun::Addressee& a : p.addressees)
    if (a.message < fits) marks_.Mark(s_.host, a.name, static_cast<int>(c));
  if (!full_to.empty()) {
    refused_[c] = SkipReason::BaseFull;
    ReportFull(c);
    for (const auto& [to, subject] : full_to) ShowSkippedReply(s_, screen_, c, to, subject, SkipReason::BaseFull);
  }
}

}  // namespace

ImportSummary ImportReplies(Session& s, const platform::File& file) {
  ImportSummary summary;
  platform::Screen& local = s.console.screen();
  local.BlankRows(kFirstBlankRow, kLastBlankRow);
  local.MoveCursor(kTableRow, 1);

  const ReplyFileCheck check = CheckReplyFile(file, s.config.BbsId);
  summary.too_short = check == ReplyFileCheck::TooShort;
  if (check != ReplyFileCheck::Ours) return summary;
  summary.ours = true;

  ImportScreen screen;
  BeginImportPages(s, screen);
  PrintLine(s, TextColour::Red, "Conference                 To                         Subject");
  PrintLine(s, TextColour::Green, "-------------------------  -------------------------  -------------------------");
  CountImportLines(s, screen, 2);

  Import import(s, screen);
  ReplyRunSource source(file, ReplyRunRules(s));
  ReplyRun p;  // its buffers serve every run
  for (;;) {
    source.Next(p);
    if (p.stop != ReplyRun::Stop::None) {
      if (p.stop == ReplyRun::Stop::DamagedReply) ShowDamagedReply(s, screen, p.reply_number);
      break;
    }
    if (p.control) {
      CarryOutControlMessage(s, screen, p.control->command, p.control->to, p.control->conference_field);
    } else if (!p.skipped.empty()) {
      import.Skip(p);
    } else {
      import.Store(p);
    }
  }
  CarryOutToDoorFile(s, screen);
  EndImportPages(s, screen);
  summary.imported = import.imported();
  summary.not_stored = std::move(screen.not_stored);
  return summary;
}

}  // namespace satchel
