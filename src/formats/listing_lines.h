// Walking a file listing line by line in read blocks, for the new-files
// scan: one read per block, the line ends found a span at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/line_ends.h"

namespace satchel {

// Listings are read in blocks of this size: a listing of 100 MB is read
// in a few hundred system calls.
inline constexpr std::size_t kListingBlock = 256 * 1024;
// A listing line longer than this is cut; the rest of it is dropped.
inline constexpr std::size_t kMaxListingLine = 4096;

// Columns (0-based) of an entry line's date mm-dd-yy.
inline constexpr std::size_t kListingDateColumn = 23;
inline constexpr std::size_t kListingSecondDash = 28;
inline constexpr std::size_t kListingAfterDate = 31;
// Bytes a line's year test reads from its start, whatever its length.
inline constexpr std::size_t kListingReadAhead = kListingAfterDate + 1;

// The year bytes yy (columns 29-30) of the line starting at p, as one
// number that orders as the text does.
inline unsigned ListingYear(const char* p) {
  return static_cast<unsigned>(static_cast<unsigned char>(p[kListingSecondDash + 1])) << 8 |
         static_cast<unsigned char>(p[kListingSecondDash + 2]);
}

// The text of a line as the filter takes it: cut at kMaxListingLine,
// without its CR.
inline std::string_view ListingLineText(const char* p, std::size_t length) {
  std::string_view line(p, std::min(length, kMaxListingLine));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Adds a piece of a line read across blocks, the line cut at kMaxListingLine.
inline void AppendListingPiece(std::string& line, std::string_view piece) {
  if (line.size() < kMaxListingLine) line.append(piece.substr(0, kMaxListingLine - line.size()));
}

// Hands each line starting at or after from (which must be a line start)
// to lines, line end excluded: lines.BlockLine(p, length, offset) for a line
// within a read block, with kListingReadAhead bytes readable from p, and
// lines.Line(text, offset) for one read across two blocks, its text as
// ListingLineText gives it. Reads up to size, or stops after the block in
// which lines.done() became true.
template <class Lines>
void ForEachListingLine(const platform::File& file, long long size, long long from, Lines& lines) {
  std::string carry;  // a line begun in an earlier block
  long long carry_offset = -1;
  long long offset = from;
  // Room past the block: the spans of its end are read whole, and a line
  // near its end is tested like any other.
  std::string buffer(kListingBlock + std::max(platform::kLineEndSpan, kListingReadAhead), '\0');
  while (offset < size && !lines.done()) {
    const std::string_view block(buffer.data(), file.ReadInto(offset, buffer.data(), kListingBlock));
    if (block.empty()) break;
    const long long block_offset = offset;
    offset += static_cast<long long>(block.size());
    std::size_t start = 0;
    if (carry_offset >= 0) {
      const std::size_t end = block.find('\n');
      AppendListingPiece(carry, block.substr(0, end));
      if (end == std::string_view::npos) continue;
      lines.Line(ListingLineText(carry.data(), carry.size()), carry_offset);
      carry.clear();
      carry_offset = -1;
      start = end + 1;
    }
    for (std::size_t at = start; at < block.size(); at += platform::kLineEndSpan) {
      std::uint64_t bits = platform::LineEndBits(block.data() + at);
      if (block.size() - at < platform::kLineEndSpan) bits &= (std::uint64_t{1} << (block.size() - at)) - 1;
      for (; bits != 0; bits &= bits - 1) {
        const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(bits));
        lines.BlockLine(block.data() + start, end - start, block_offset + static_cast<long long>(start));
        start = end + 1;
      }
    }
    if (start < block.size()) {
      AppendListingPiece(carry, block.substr(start));
      carry_offset = block_offset + static_cast<long long>(start);
    }
  }
  // The last line may lack its line end.
  if (carry_offset >= 0 && !lines.done()) lines.Line(ListingLineText(carry.data(), carry.size()), carry_offset);
}

}  // namespace satchel
