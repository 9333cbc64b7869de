// The reply file inside a REP packet (BBSID.MSG): 128-byte blocks, block 1
// holding the BBS identifier, then each reply's header and text blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/qwk_header.h"
#include "platform/files.h"

namespace satchel {

namespace replyfile {
using qwkmsg::kBlock;
inline constexpr std::size_t kBbsId = 0;  // block 1
inline constexpr std::size_t kBbsIdWidth = 8;
// A reply's header is a QWK header whose number field holds the conference.
using qwkmsg::kStatus, qwkmsg::kDate, qwkmsg::kDateWidth, qwkmsg::kTime, qwkmsg::kTimeWidth;
using qwkmsg::kTo, qwkmsg::kFrom, qwkmsg::kSubject, qwkmsg::kNameWidth;
using qwkmsg::kReference, qwkmsg::kReferenceWidth, qwkmsg::kBlockCount, qwkmsg::kBlockCountWidth;
using qwkmsg::kMaxBlocks;
inline constexpr std::size_t kConference = qwkmsg::kNumber;
inline constexpr std::size_t kConferenceWidth = qwkmsg::kNumberWidth;
}  // namespace replyfile

// A decimal text field: leading spaces skipped, an optional minus sign,
// then digits with any spaces between them ignored; the first other
// character ends it. An empty field reads as 0.
long long DecimalField(std::string_view field);

// The header fields of one reply. Texts are the raw fixed-width fields,
// stored into the base unchanged; owned or viewed.
template <class Text>
struct BasicReplyHeader {
  char Status = ' ';
  long long Conference = 0;
  Text Date, Time, To, From, Subject;
  long long Reference = 0;
  long long BlockCount = 0;  // header included

  // The same header with its texts copied, or viewed.
  template <class Other>
  BasicReplyHeader<Other> As() const {
    return {Status, Conference, Other(Date), Other(Time), Other(To), Other(From), Other(Subject), Reference, BlockCount};
  }
};

// The same fields as views into a whole header block, which must outlive
// them; for the import, which reads thousands of headers.
using ReplyHeaderFields = BasicReplyHeader<std::string_view>;
// A block shorter than 128 bytes reads as a blank one.
ReplyHeaderFields DecodeReplyHeaderFields(std::string_view block);

// The first 8 bytes of block 1, where the packet names its board.
std::string ReplyFileId(const platform::File& file);
// True when the first 8 bytes, upper-cased, contain the identifier.
bool IsReplyFileFor(std::string_view first_block, std::string_view bbs_id);

enum class ReplyFileCheck {
  Ours,      // names this BBS, or is a producer's notice in a file named for it
  OtherBbs,  // names another
  TooShort,  // not even one block
};
// Block 1 may name the board or the program that wrote the file
// ("Produced by ..."); then the file's name, BBSID.MSG, has decided.
ReplyFileCheck CheckReplyFile(const platform::File& file, std::string_view bbs_id);

// Walks the replies of a reply file from its second block, a header and
// then its text blocks at a time. The file must outlive it.
class ReplyFileReader {
 public:
  enum class Step {
    Reply,    // a header was read; its text can be had
    End,      // no reply after the last one
    Damaged,  // the header cannot be right: where the next reply starts is unknown
  };
  explicit ReplyFileReader(const platform::File& file);
  ReplyFileReader(const ReplyFileReader&) = delete;
  ReplyFileReader& operator=(const ReplyFileReader&) = delete;

  // Reads the next reply's header, after the blocks of the one before. A
  // header block cut short, a block count below 1 or one that runs past
  // the end of the file is Damaged; nothing after it is read.
  Step Next();
  // The header Next read last; its texts live until the next Next.
  const ReplyHeaderFields& Header() const { return header_; }
  // Its whole block, for a field read otherwise than the header reads it.
  std::string_view Block() const { return {head_.data(), head_.size()}; }
  // Where in the file its header lies.
  long long Offset() const { return at_; }
  // Which reply of the file that is, counted from 1.
  int ReplyNumber() const { return number_; }
  // Its text blocks, (block count - 1) x 128 bytes, fewer if the file
  // shrank meanwhile; valid until the next Next or Text.
  std::string_view Text();

 private:
  long long length_ = 0;
  long long at_ = 0;  // where the header Next read last lies
  long long next_;    // where the next header lies
  int number_ = 0;
  bool stopped_ = false;
  platform::FileWindow window_;
  // The header is copied: reading the text may move the window off it.
  std::array<char, replyfile::kBlock> head_{};
  ReplyHeaderFields header_;
};

// WorkDirectory\BBSID.MSG.
std::string ReplyFilePath(std::string_view work_directory, std::string_view bbs_id);
// Opens the reply file only if it is a regular file: a symlink, FIFO or
// device planted in the packet counts as no reply file at all.
bool OpenReplyFile(std::string_view work_directory, std::string_view bbs_id, platform::File& file);

}  // namespace satchel
