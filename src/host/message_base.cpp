// Message base reading and the locked append.
#include "host/message_base.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/qwk_header.h"
#include "host/mbf.h"
#include "host/message_base_check.h"
#include "host/message_base_format.h"
#include "host/message_base_lock.h"

namespace satchel {

namespace mb = msgbase;

namespace {

std::int32_t MbfAt(std::string_view block, std::size_t off) {
  if (block.size() < off + 4) return 0;
  return MbfToLong(block.substr(off, 4));
}

void PutMbf(Bytes& block, std::size_t off, std::int32_t value) {
  block.replace(off, 4, LongToMbf(value));
}

// A field's text copied over the spaces already there, cut at its width.
void CopyField(char* field, std::string_view text, std::size_t width) {
  text.copy(field, std::min(text.size(), width));
}

// The header block at [at, at + 128) of out, which holds spaces there.
void PutHeader(Bytes& out, std::size_t at, const MessageHeaderView& h) {
  char* block = out.data() + at;
  block[mb::kStatus] = h.Status;
  PutMbfAt(block + mb::kNumber, h.Number);
  PutMbfAt(block + mb::kReference, h.Reference > 0 ? h.Reference : 0);
  block[mb::kBlockCount] = static_cast<char>(static_cast<std::uint8_t>(h.BlockCount));
  CopyField(block + mb::kDate, h.Date, mb::kDateWidth);
  CopyField(block + mb::kTime, h.Time, mb::kTimeWidth);
  CopyField(block + mb::kTo, h.To, mb::kNameWidth);
  CopyField(block + mb::kFrom, h.From, mb::kNameWidth);
  CopyField(block + mb::kSubject, h.Subject, mb::kNameWidth);
  block[mb::kActiveFlag] = static_cast<char>(h.Active ? mb::kActive : ' ');
  block[mb::kEchoFlag] = h.Echo ? 'E' : ' ';
}

}  // namespace

std::string IndexPathFor(std::string_view message_path) {
  return std::string(message_path) + ".NDX";
}

BaseCounters DecodeBaseHeader(std::string_view block) {
  BaseCounters c;
  c.HighMessage = MbfAt(block, mb::kHighMessage);
  c.LowMessage = MbfAt(block, mb::kLowMessage);
  c.ActiveMessages = MbfAt(block, mb::kActiveMessages);
  if (block.size() >= mb::kFourthCounter + 4) c.FourthCounter = Bytes(block.substr(mb::kFourthCounter, 4));
  return c;
}

Bytes EncodeBaseHeader(const BaseCounters& c) {
  Bytes block(mb::kBlock, ' ');
  PutMbf(block, mb::kHighMessage, c.HighMessage);
  PutMbf(block, mb::kLowMessage, c.LowMessage);
  PutMbf(block, mb::kActiveMessages, c.ActiveMessages);
  Bytes fourth = c.FourthCounter;
  fourth.resize(4, '\0');
  block.replace(mb::kFourthCounter, 4, fourth);
  return block;
}

MessageHeaderView ViewMessageHeader(std::string_view block) {
  MessageHeaderView h;
  h.Status = static_cast<char>(ByteAt(block, mb::kStatus));
  h.Number = MbfAt(block, mb::kNumber);
  h.Reference = MbfAt(block, mb::kReference);
  h.BlockCount = ByteAt(block, mb::kBlockCount);
  h.Date = FieldView(block, mb::kDate, mb::kDateWidth);
  h.Time = FieldView(block, mb::kTime, mb::kTimeWidth);
  h.To = FieldView(block, mb::kTo, mb::kNameWidth);
  h.From = FieldView(block, mb::kFrom, mb::kNameWidth);
  h.Subject = FieldView(block, mb::kSubject, mb::kNameWidth);
  h.Active = ByteAt(block, mb::kActiveFlag) == mb::kActive;
  h.Echo = ByteAt(block, mb::kEchoFlag) == 'E';
  return h;
}

MessageHeader DecodeMessageHeader(std::string_view block) {
  return ViewMessageHeader(block).As<std::string>();
}

Bytes EncodeMessageHeader(const MessageHeader& h) {
  Bytes block(mb::kBlock, ' ');
  PutHeader(block, 0, h.As<std::string_view>());
  return block;
}

std::optional<BaseCounters> ReadBaseHeader(std::string_view message_path) {
  platform::File f;
  if (!f.Open(message_path, platform::File::Mode::Read)) return std::nullopt;
  return DecodeBaseHeader(f.ReadAt(0, mb::kBlock));
}

// ---- reader

bool MessageBaseReader::Open(std::string_view message_path) {
  message_.Close();
  index_.Close();
  if (!message_.Open(message_path, platform::File::Mode::Read)) return false;
  index_.Open(IndexPathFor(message_path), platform::File::Mode::Read);
  return true;
}

BaseCounters MessageBaseReader::Counters() const {
  return DecodeBaseHeader(message_.ReadAt(0, mb::kBlock));
}

std::int32_t MessageBaseReader::IndexRecordCount() const {
  if (!index_.is_open()) return 0;
  return static_cast<std::int32_t>(index_.Size() / static_cast<long long>(mb::kIndexRecord));
}

std::int32_t MessageBaseReader::IndexBlock(std::int32_t record) const {
  if (record < 1 || !index_.is_open()) return 0;
  Bytes entry = index_.ReadAt((record - 1LL) * mb::kIndexRecord, mb::kIndexRecord);
  return MbfToLong(entry);  // a short record has the wrong length: 0
}

std::optional<StoredMessage> MessageBaseReader::MessageAtBlock(std::int32_t block) const {
  if (block < 1 || !message_.is_open()) return std::nullopt;
  long long offset = (block - 1LL) * static_cast<long long>(mb::kBlock);
  Bytes head = message_.ReadAt(offset, mb::kBlock);
  if (head.size() < mb::kBlock) return std::nullopt;  // past the end of the file
  StoredMessage m;
  m.Block = block;
  m.Header = DecodeMessageHeader(head);
  if (m.Header.BlockCount < 1) return std::nullopt;
  m.Text = message_.ReadAt(offset + static_cast<long long>(mb::kBlock),
                           static_cast<std::size_t>(m.Header.BlockCount - 1) * mb::kBlock);
  return m;
}

// ---- writer

std::unique_ptr<LockedMessageBase> LockMessageBaseAt(platform::Clock& clock, std::string_view message_path,
                                                     KeptBaseFiles* keep, LockFailure* failure) {
  LockFailure ignored;
  LockFailure& why = failure != nullptr ? *failure : ignored;
  why = LockFailure::Locked;
  std::unique_ptr<LockedMessageBase> base(new LockedMessageBase());
  std::optional<KeptBaseFiles::Kept> kept;
  if (keep != nullptr) kept = keep->Take(message_path);
  bool locked = false;
  long long size = -1, index_size = -1;
  LockRetry retry(clock);
  if (kept) {
    base->message_ = std::move(kept->message);
    if (base->message_.TryLockRegion(mb::kLockField, mb::kLockFieldWidth)) {
      // Checked under the lock: a base renamed over meanwhile would take
      // the replies into a file no reader sees any more.
      if (KeptBaseFiles::StillNamed(kept->names, size, index_size)) {
        locked = true;
      } else {
        base->message_.UnlockRegion(mb::kLockField, mb::kLockFieldWidth);
        kept.reset();  // opened afresh below
      }
    } else {
      // Held elsewhere: the holder may be replacing the base, so the next
      // tries open it by its path.
      kept.reset();
      retry.Pause();
    }
    if (!locked) base->message_.Close();
  }
  // Each try opens the file afresh, so a base replaced while it was held
  // is the one locked.
  while (!locked) {
    if (base->message_.Open(message_path, platform::File::Mode::ReadWrite) &&
        base->message_.TryLockRegion(mb::kLockField, mb::kLockFieldWidth)) {
      locked = true;
      break;
    }
    base->message_.Close();
    if (!retry.Pause()) break;
  }
  if (!locked) {
    base->finished_ = true;  // nothing to finish
    return nullptr;
  }
  base->lock_held_ = true;

  if (size < 0) size = base->message_.Size();
  long long blocks = size / static_cast<long long>(mb::kBlock);
  base->next_block_ = static_cast<std::int32_t>(std::max(blocks + 1, 2LL));

  std::string index_path = IndexPathFor(message_path);
  if (kept) {
    base->index_ = std::move(kept->index);
    base->names_ = std::move(kept->names);
    base->keep_ = keep;
  } else {
    if (!base->index_.Open(index_path, platform::File::Mode::ReadWrite) && !platform::FileExists(index_path)) {
      base->index_.Open(index_path, platform::File::Mode::Create);
    }
    if (keep != nullptr && base->index_.is_open()) {
      const platform::MappedPath message_native = platform::MapPath(message_path);
      const platform::MappedPath index_native = platform::MapPath(index_path);
      const auto message_id = base->message_.Id();
      const auto index_id = base->index_.Id();
      if (message_native.ok() && index_native.ok() && message_id && index_id) {
        base->names_ = {std::string(message_path), message_native.path, index_native.path, *message_id, *index_id};
        base->keep_ = keep;
      }
    }
  }
  if (!base->index_.is_open()) {
    // Appends without an index would be lost to every reader.
    base->message_.UnlockRegion(mb::kLockField, mb::kLockFieldWidth);
    base->message_.Close();
    base->lock_held_ = false;
    base->finished_ = true;
    return nullptr;
  }

  char head[mb::kBlock];
  const std::size_t head_size = base->message_.ReadInto(0, head, sizeof head);
  base->counters_ = DecodeBaseHeader(std::string_view(head, head_size));
  const BaseCounters& c = base->counters_;
  long long p = static_cast<long long>(c.HighMessage) - c.LowMessage + 1;
  if (p < 1) p = 0;
  // Read under the lock, like the counters.
  if (index_size < 0) index_size = base->index_.Size();
  if (CheckBaseConsistency(c, index_size / static_cast<long long>(mb::kIndexRecord)) != BaseDamage::None) {
    // Numbered from this header, the next message would go over a live
    // one's index record: the base is left exactly as it is.
    base->message_.UnlockRegion(mb::kLockField, mb::kLockFieldWidth);
    base->message_.Close();
    base->index_.Close();
    base->lock_held_ = false;
    base->keep_ = nullptr;
    base->finished_ = true;
    why = LockFailure::Damaged;
    return nullptr;
  }
  base->index_record_ = static_cast<std::int32_t>(std::min<long long>(p, std::numeric_limits<std::int32_t>::max() - 1) + 1);
  why = LockFailure::None;
  return base;
}

std::unique_ptr<LockedMessageBase> LockMessageBase(const HostState& h, platform::Clock& clock, int conference,
                                                   KeptBaseFiles* keep, LockFailure* failure) {
  if (failure != nullptr) *failure = LockFailure::Locked;
  const ConferenceEntry* entry = ConferenceAt(h, conference);
  if (entry == nullptr) return nullptr;
  std::string path = TrimField(entry->ConfMessagePath);
  if (path.empty()) return nullptr;
  return LockMessageBaseAt(clock, path, keep, failure);
}

std::string_view MessageRun::Header(std::size_t i) const {
  return std::string_view(blocks_).substr(starts_.at(i), mb::kBlock);
}

void MessageRun::KeepFirst(std::size_t n) {
  if (n >= starts_.size()) return;
  blocks_.resize(starts_[n]);
  starts_.resize(n);
  if (starts_.empty()) base_ = nullptr;
}

void MessageRun::Drop(const std::vector<bool>& drop) {
  Bytes kept;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    if (i < drop.size() && drop[i]) continue;
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : blocks_.size();
    starts.push_back(kept.size());
    kept.append(blocks_, starts_[i], end - starts_[i]);
  }
  blocks_ = std::move(kept);
  starts_ = std::move(starts);
  entries_.clear();  // laid out again when a base stores the run
  if (starts_.empty()) base_ = nullptr;
}

void MessageRun::Clear() {
  blocks_.clear();
  entries_.clear();
  starts_.clear();
  base_ = nullptr;
}

bool MessageRun::Add(const MessageFields& m) {
  if (m.BlockCount < 1 || m.BlockCount > qwkmsg::kMaxBlocks) return false;
  if (m.Text.size() != static_cast<std::size_t>(m.BlockCount - 1) * mb::kBlock) return false;
  const std::size_t at = blocks_.size();
  blocks_.append(mb::kBlock, ' ');
  // The number goes in when a base stores the run.
  PutHeader(blocks_, at,
            MessageHeaderView{m.Status, 0, m.Reference, m.BlockCount, m.Date, m.Time, m.To, m.From, m.Subject, true,
                              m.Echo});
  blocks_.append(m.Text);
  starts_.push_back(at);
  return true;
}

bool LockedMessageBase::Takes(std::size_t count) const { return count <= Room(); }

std::size_t LockedMessageBase::Room() const {
  const long long by_index = kMaxIndexPosition - (index_record_ - 1LL);
  const long long by_number = std::numeric_limits<std::int32_t>::max() - static_cast<long long>(counters_.HighMessage);
  return static_cast<std::size_t>(std::max(0LL, std::min(by_index, by_number)));
}

bool LockedMessageBase::Stage(MessageRun& run, const MessageFields& m) const {
  if (finished_ || !index_.is_open()) return false;
  if (run.StagedForOther(this) || !Takes(run.Messages() + 1) || !run.Add(m)) return false;
  run.base_ = this;
  return true;
}

bool LockedMessageBase::Store(MessageRun& run) {
  const std::size_t count = run.Messages();
  if (finished_ || !index_.is_open() || run.StagedForOther(this) || (count > 0 && !Takes(count))) return false;
  if (count == 0) return true;

  run.entries_.resize(count * mb::kIndexRecord);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = run.starts_[i];
    PutMbfAt(run.blocks_.data() + at + mb::kNumber, counters_.HighMessage + static_cast<std::int32_t>(i) + 1);
    PutMbfAt(run.entries_.data() + i * mb::kIndexRecord, next_block_ + static_cast<std::int32_t>(at / mb::kBlock));
  }
  // Blocks first and the index entries only after them, so a reader never
  // finds an entry whose message is not complete. The counters move only
  // once both are on disk; after a failed write the next append overwrites
  // the same blocks and index records.
  const long long offset = (next_block_ - 1LL) * static_cast<long long>(mb::kBlock);
  ReachedWritePoint(WritePoint::BeforeBlocks);
  if (!message_.WriteAt(offset, run.blocks_)) return false;
  ReachedWritePoint(WritePoint::BeforeIndex);
  if (!index_.WriteAt((index_record_ - 1LL) * mb::kIndexRecord, run.entries_)) return false;
  ReachedWritePoint(WritePoint::BeforeHeader);
  counters_.HighMessage += static_cast<std::int32_t>(count);
  counters_.ActiveMessages += static_cast<std::int32_t>(count);
  index_record_ += static_cast<std::int32_t>(count);
  next_block_ += static_cast<std::int32_t>(run.blocks_.size() / mb::kBlock);
  run.Clear();
  return true;
}

bool LockedMessageBase::Write(MessageRun& run) {
  const bool counted = run.Messages() > 0;
  if (!Store(run)) return false;
  // A writer killed before its finish would leave these messages uncounted
  // and the next writer would number over them, so the counters go to disk
  // with every append; the lock field keeps its bytes until the finish. The
  // messages are stored either way: the finish writes the counters again.
  if (counted) (void)message_.WriteAt(0, EncodeBaseHeader(counters_).substr(0, mb::kLockField));
  return true;
}

bool LockedMessageBase::WriteAndFinish(MessageRun& run) {
  // The finish follows at once and writes the counters with the rest of
  // the header block, so they are not written on their own first.
  const bool stored = Store(run);
  const bool finished = Finish();
  return stored && finished;
}

bool LockedMessageBase::Finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = message_.WriteAt(0, EncodeBaseHeader(counters_));
  if (lock_held_) {
    message_.UnlockRegion(mb::kLockField, mb::kLockFieldWidth);
    lock_held_ = false;
  }
  // Files that just failed a write are not worth keeping.
  if (keep_ != nullptr && ok) {
    keep_->Put(KeptBaseFiles::Kept{std::move(names_), std::move(message_), std::move(index_)});
  }
  keep_ = nullptr;
  message_.Close();
  return ok;
}

LockedMessageBase::~LockedMessageBase() { Finish(); }


}  // namespace satchel
