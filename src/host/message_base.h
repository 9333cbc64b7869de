// A host message base: reading its header, index and messages, and the
// locked writer that appends replies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "host/base_counters.h"
#include "host/host_state.h"
#include "host/kept_base_files.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace satchel {


// A message's header block, fields trimmed of trailing spaces and NULs;
// its texts owned or viewed.
template <class Text>
struct BasicMessageHeader {
  char Status = ' ';
  std::int32_t Number = 0;
  std::int32_t Reference = 0;
  int BlockCount = 1;  // header included
  Text Date, Time, To, From, Subject;
  bool Active = true;
  bool Echo = false;

  // The same header with its texts copied, or viewed.
  template <class Other>
  BasicMessageHeader<Other> As() const {
    return {Status, Number, Reference, BlockCount, Other(Date), Other(Time), Other(To), Other(From), Other(Subject),
            Active, Echo};
  }
};
using MessageHeader = BasicMessageHeader<std::string>;
// For a reader that keeps no copy.
using MessageHeaderView = BasicMessageHeader<std::string_view>;

struct StoredMessage {
  std::int32_t Block = 0;  // where the header lies
  MessageHeader Header;
  Bytes Text;  // the text blocks as stored (short when the file ends early)
};

// "C:\BBS\MAIN\MSGS" -> "C:\BBS\MAIN\MSGS.NDX".
std::string IndexPathFor(std::string_view message_path);

// Short blocks read as zero counters.
BaseCounters DecodeBaseHeader(std::string_view block);
Bytes EncodeBaseHeader(const BaseCounters& counters);  // lock field and rest: spaces
// Fields of a short block read as blank, numbers as zero.
MessageHeaderView ViewMessageHeader(std::string_view block);
MessageHeader DecodeMessageHeader(std::string_view block);
Bytes EncodeMessageHeader(const MessageHeader& header);

// Readers take no lock. The counters, or nullopt when the file is missing.
std::optional<BaseCounters> ReadBaseHeader(std::string_view message_path);

// Reads one base through its index. A header whose block count is 0, or an
// index entry of 0 or less or pointing past the end of the message file,
// gives no message.
class MessageBaseReader {
 public:
  // False when the message file cannot be opened; a missing index reads as
  // one without records.
  bool Open(std::string_view message_path);
  BaseCounters Counters() const;
  std::int32_t IndexRecordCount() const;
  // The header block of index record r (from 1); 0 when past the end.
  std::int32_t IndexBlock(std::int32_t record) const;
  std::optional<StoredMessage> MessageAtBlock(std::int32_t block) const;

 private:
  platform::File message_, index_;
};

// One message as a base stores it; the number comes from the base. Its
// texts owned or viewed.
template <class Chars>
struct BasicNewMessage {
  char Status = ' ';
  std::int32_t Reference = 0;
  int BlockCount = 1;
  Chars Date, Time, To, From, Subject;
  bool Echo = false;
  Chars Text;  // exactly (BlockCount - 1) * 128 bytes
};
// The fields as views, for a writer that keeps them elsewhere; what Stage
// encodes.
using MessageFields = BasicNewMessage<std::string_view>;

class LockedMessageBase;

// Why LockMessageBaseAt gave no base.
enum class LockFailure {
  None,
  Locked,   // held by another writer for the whole wait, or not to be opened
  Damaged,  // the header disagrees with the index (message_base_check.h)
};

// Messages laid out as a base holds them, header and text blocks in one
// buffer, numbered only when a base stores them: after its last message,
// whatever it took meanwhile. One write of the blocks and one of their index
// entries store them all. A run staged through a base takes no message for
// another until it is written or cleared; one laid out on its own (Add)
// goes to whichever base stores it. Its buffers are kept for the next run.
class MessageRun {
 public:
  // False, and the run as it was, for a block count outside 1..255 or text
  // of the wrong size; the limits of a base are checked when it stores.
  bool Add(const MessageFields& message);
  std::size_t Messages() const { return starts_.size(); }
  std::size_t Size() const { return blocks_.size(); }  // bytes of blocks
  // Message i's header block as the run holds it (numbered or not).
  std::string_view Header(std::size_t i) const;
  // Drops the messages after the first n.
  void KeepFirst(std::size_t n);
  // Drops message i wherever drop[i] is set; the rest keep their order.
  void Drop(const std::vector<bool>& drop);
  void Clear();

 private:
  friend class LockedMessageBase;
  // Staged through a base other than base: it may not go to base.
  bool StagedForOther(const LockedMessageBase* base) const {
    return !starts_.empty() && base_ != nullptr && base_ != base;
  }

  Bytes blocks_, entries_;
  std::vector<std::size_t> starts_;  // where each header lies in blocks_
  const LockedMessageBase* base_ = nullptr;
};

// A base opened for writing under the lock. It is finished exactly once:
// explicitly through FinishMessageBase, or else when it is destroyed.
class LockedMessageBase {
 public:
  LockedMessageBase(const LockedMessageBase&) = delete;
  LockedMessageBase& operator=(const LockedMessageBase&) = delete;
  ~LockedMessageBase();

  // Adds a message to the run, its text copied once. False, and the run as
  // it was, for a block count outside 1..255, text of the wrong size, a
  // finished base or one whose index is full.
  bool Stage(MessageRun& run, const MessageFields& message) const;
  // Stores the run in one write of its blocks and one of its index entries,
  // then clears it; the counters move only when both are on disk. False,
  // nothing counted and the run kept for the caller to report, when a write
  // fails, the run is another base's or the base cannot number all of it.
  bool Write(MessageRun& run);
  // Writes the counters back and releases the lock; later calls do nothing.
  bool Finish();
  // Write, then Finish, with the counters written once: true only when the
  // run is stored and counted on disk.
  bool WriteAndFinish(MessageRun& run);

  // How many more messages the index and the numbers can take.
  std::size_t Room() const;
  bool finished() const { return finished_; }
  const BaseCounters& counters() const { return counters_; }
  std::int32_t NextBlock() const { return next_block_; }
  std::int32_t IndexRecord() const { return index_record_; }  // next to be written

 private:
  friend std::unique_ptr<LockedMessageBase> LockMessageBaseAt(platform::Clock&, std::string_view, KeptBaseFiles*,
                                                              LockFailure*);
  LockedMessageBase() = default;
  // Whether count more messages fit the index and the numbers.
  bool Takes(std::size_t count) const;
  // Numbers the run's messages, stores their blocks and index entries and
  // moves the counters in memory; false, and nothing counted, when a write
  // fails or the run is refused.
  bool Store(MessageRun& run);

  platform::File message_, index_;
  // Where the files go back at the finish, and what is known of them.
  KeptBaseFiles* keep_ = nullptr;
  KeptBaseFiles::Names names_;
  BaseCounters counters_;
  std::int32_t next_block_ = 2;
  std::int32_t index_record_ = 1;
  bool lock_held_ = false;
  bool finished_ = false;
};

// The index position is a signed 16-bit count on the host.
inline constexpr std::int32_t kMaxIndexPosition = 32767;

// Tries for about six seconds, a few milliseconds apart
// (message_base_lock.h); nullptr when the base stays locked by someone
// else (or cannot be opened), or when its header disagrees with its
// index, and then nothing is left open and nothing written; failure, when
// given, says which. With keep, files kept there are used when their paths
// still name them, and the finish hands the files back instead of closing
// them.
std::unique_ptr<LockedMessageBase> LockMessageBaseAt(platform::Clock& clock, std::string_view message_path,
                                                     KeptBaseFiles* keep = nullptr, LockFailure* failure = nullptr);
// The base of conference c (its ConfMessagePath).
std::unique_ptr<LockedMessageBase> LockMessageBase(const HostState& h, platform::Clock& clock, int conference,
                                                   KeptBaseFiles* keep = nullptr, LockFailure* failure = nullptr);

}  // namespace satchel
