// Reading a ZIP archive's end record and central directory, with the
// offsets of the format written down once.
#include "reply/zip_directory.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace satchel {

namespace {

// End of central directory record.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEndEntries = 10, kEndDirectorySize = 12, kEndDirectoryOffset = 16;
// The end record is followed by a comment of at most 65535 bytes; a packet
// received by XMODEM also carries up to a block of padding after it.
constexpr std::size_t kEndSearch = kEndSize + 65535 + 1024;

// ZIP64 end locator, just before the end record, and the ZIP64 end record.
constexpr std::uint32_t kLocatorSignature = 0x07064B50;
constexpr std::size_t kLocatorSize = 20, kLocatorEndOffset = 8;
constexpr std::uint32_t kEnd64Signature = 0x06064B50;
constexpr std::size_t kEnd64Size = 56, kEnd64Entries = 32, kEnd64DirectorySize = 40, kEnd64DirectoryOffset = 48;

// Central directory header of one member.
constexpr std::uint32_t kMemberSignature = 0x02014B50;
constexpr std::size_t kMemberSize = 46;
constexpr std::size_t kMemberUncompressed = 24;
constexpr std::size_t kMemberNameLength = 28, kMemberExtraLength = 30, kMemberCommentLength = 32;
// The ZIP64 extra field holds the sizes that read 0xFFFFFFFF above.
constexpr std::uint16_t kZip64ExtraId = 0x0001;

constexpr std::uint32_t kMarked32 = 0xFFFFFFFF;
constexpr std::uint16_t kMarked16 = 0xFFFF;


struct Directory {
  std::uint64_t offset = 0, size = 0, entries = 0;
};

// The uncompressed size of one member from its ZIP64 extra field.
std::optional<std::uint64_t> Zip64Size(std::string_view extra) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = GetU16(extra, at), length = GetU16(extra, at + 2);
    if (id == kZip64ExtraId && length >= 8 && at + 12 <= extra.size()) return GetU64(extra, at + 4);
    at += 4 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ZipUnpackedSize(const platform::File& file) {
  const long long length = file.Size();
  if (length < static_cast<long long>(kEndSize)) return std::nullopt;
  const auto tail_size = static_cast<std::size_t>(std::min<long long>(length, kEndSearch));
  const long long tail_start = length - static_cast<long long>(tail_size);
  const std::string tail = file.ReadAt(tail_start, tail_size);
  if (tail.size() != tail_size) return std::nullopt;

  // The last end record in the file is the archive's, as unzip takes it.
  std::size_t end = std::string::npos;
  for (std::size_t at = tail_size - kEndSize + 1; at-- > 0;) {
    if (GetU32(tail, at) == kEndSignature) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return std::nullopt;
  const long long end_at = tail_start + static_cast<long long>(end);
  Directory dir{GetU32(tail, end + kEndDirectoryOffset), GetU32(tail, end + kEndDirectorySize),
                GetU16(tail, end + kEndEntries)};

  if (dir.offset == kMarked32 || dir.size == kMarked32 || dir.entries == kMarked16) {
    const long long locator_at = end_at - static_cast<long long>(kLocatorSize);
    if (locator_at < 0) return std::nullopt;
    const std::string locator = file.ReadAt(locator_at, kLocatorSize);
    if (locator.size() != kLocatorSize || GetU32(locator, 0) != kLocatorSignature) return std::nullopt;
    const std::uint64_t end64_at = GetU64(locator, kLocatorEndOffset);
    if (end64_at > static_cast<std::uint64_t>(length)) return std::nullopt;
    const std::string end64 = file.ReadAt(static_cast<long long>(end64_at), kEnd64Size);
    if (end64.size() != kEnd64Size || GetU32(end64, 0) != kEnd64Signature) return std::nullopt;
    dir = {GetU64(end64, kEnd64DirectoryOffset), GetU64(end64, kEnd64DirectorySize), GetU64(end64, kEnd64Entries)};
  }
  if (dir.size > static_cast<std::uint64_t>(length)) return std::nullopt;

  // Bytes before the archive (a self-extractor's) move the directory; unzip
  // then finds it just before the end record, and so is it looked for here.
  auto starts_there = [&](std::uint64_t at) {
    return at + kMemberSize <= static_cast<std::uint64_t>(length) &&
           GetU32(file.ReadAt(static_cast<long long>(at), 4), 0) == kMemberSignature;
  };
  std::uint64_t at = dir.offset;
  if (dir.entries > 0 && !starts_there(at)) {
    if (static_cast<std::uint64_t>(end_at) < dir.size) return std::nullopt;
    at = static_cast<std::uint64_t>(end_at) - dir.size;
    if (!starts_there(at)) return std::nullopt;
  }

  platform::FileWindow window(file);
  std::uint64_t total = 0;
  for (std::uint64_t n = 0; n < dir.entries; ++n) {
    const std::string_view head = window.Read(static_cast<long long>(at), kMemberSize);
    if (head.size() != kMemberSize || GetU32(head, 0) != kMemberSignature) return std::nullopt;
    std::uint64_t size = GetU32(head, kMemberUncompressed);
    const std::size_t name = GetU16(head, kMemberNameLength), extra = GetU16(head, kMemberExtraLength),
                      comment = GetU16(head, kMemberCommentLength);
    if (size == kMarked32) {
      const std::string extra_bytes(window.Read(static_cast<long long>(at + kMemberSize + name), extra));
      const auto big = Zip64Size(extra_bytes);
      if (!big) return std::nullopt;
      size = *big;
    }
    // Saturating: a sum past 2^64 is simply more than any limit.
    total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
    at += kMemberSize + name + extra + comment;
  }
  return total;
}

}  // namespace satchel
