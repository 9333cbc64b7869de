// Little-endian integers and fixed-width text fields inside byte images.
// Every binary host or packet format goes through these; no struct casts.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace satchel {

using Bytes = std::string;  // a byte image; CP437 text and binary alike

inline std::uint8_t ByteAt(std::string_view b, std::size_t off) {
  return off < b.size() ? static_cast<std::uint8_t>(b[off]) : 0;
}

inline std::int16_t GetI16(std::string_view b, std::size_t off) {
  return static_cast<std::int16_t>(ByteAt(b, off) | (ByteAt(b, off + 1) << 8));
}
inline std::uint16_t GetU16(std::string_view b, std::size_t off) {
  return static_cast<std::uint16_t>(ByteAt(b, off) | (ByteAt(b, off + 1) << 8));
}
inline std::int32_t GetI32(std::string_view b, std::size_t off) {
  std::uint32_t v = static_cast<std::uint32_t>(ByteAt(b, off)) |
                    (static_cast<std::uint32_t>(ByteAt(b, off + 1)) << 8) |
                    (static_cast<std::uint32_t>(ByteAt(b, off + 2)) << 16) |
                    (static_cast<std::uint32_t>(ByteAt(b, off + 3)) << 24);
  return static_cast<std::int32_t>(v);
}
inline std::uint32_t GetU32(std::string_view b, std::size_t off) {
  return static_cast<std::uint32_t>(GetI32(b, off));
}
inline std::uint64_t GetU64(std::string_view b, std::size_t off) {
  return GetU32(b, off) | (static_cast<std::uint64_t>(GetU32(b, off + 4)) << 32);
}

// Writers grow the image when the field lies past its end.
inline void PutByte(Bytes& b, std::size_t off, std::uint8_t v) {
  if (b.size() <= off) b.resize(off + 1, '\0');
  b[off] = static_cast<char>(v);
}
inline void PutI16(Bytes& b, std::size_t off, std::int32_t v) {
  PutByte(b, off, static_cast<std::uint8_t>(v & 0xFF));
  PutByte(b, off + 1, static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void PutI32(Bytes& b, std::size_t off, std::int64_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) PutByte(b, off + i, static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}
inline void PutU64(Bytes& b, std::size_t off, std::uint64_t v) {
  PutI32(b, off, static_cast<std::int64_t>(v & 0xFFFFFFFFu));
  PutI32(b, off + 4, static_cast<std::int64_t>(v >> 32));
}

// The bits of eight bytes that are set in some byte other than a space or a
// NUL: those two are the only byte values with all bits but 0x20 clear.
inline std::uint64_t NonBlankBits(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word & 0xDFDFDFDFDFDFDFDFull;
}

// Text of a fixed-width field with trailing spaces and NULs removed. Fields
// and the padding of a message's last block are passed over eight bytes at a
// time, four words at a time while all of them are blank.
inline std::string_view TrimmedView(std::string_view field) {
  std::size_t n = field.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    while (n >= 4 * kWord) {
      const char* at = field.data() + n - 4 * kWord;
      if ((NonBlankBits(at) | NonBlankBits(at + kWord) | NonBlankBits(at + 2 * kWord) |
           NonBlankBits(at + 3 * kWord)) != 0)
        break;
      n -= 4 * kWord;
    }
    while (n >= kWord) {
      // Byte k of the word is bits 8k to 8k+7: the highest set bit is in the last byte kept.
      const std::uint64_t bits = NonBlankBits(field.data() + n - kWord);
      if (bits != 0) return field.substr(0, n - kWord + 1 + static_cast<std::size_t>(std::bit_width(bits) - 1) / 8);
      n -= kWord;
    }
  }
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return field.substr(0, n);
}
inline std::string TrimField(std::string_view field) { return std::string(TrimmedView(field)); }

// The field at [off, off+width) of an image, trimmed; short images read as blank.
inline std::string_view FieldView(std::string_view b, std::size_t off, std::size_t width) {
  if (off >= b.size()) return {};
  return TrimmedView(b.substr(off, width));
}
inline std::string GetField(std::string_view b, std::size_t off, std::size_t width) {
  return std::string(FieldView(b, off, width));
}

// Text cut or padded with spaces to exactly width characters.
inline std::string PadField(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// Writes text into the image as a space-padded field of the given width.
inline void PutField(Bytes& b, std::size_t off, std::string_view text, std::size_t width) {
  if (b.size() < off + width) b.resize(off + width, ' ');
  // In place: the export writes several fields for every message.
  const std::size_t n = std::min(text.size(), width);
  text.copy(b.data() + off, n);
  b.replace(off + n, width - n, width - n, ' ');
}

}  // namespace satchel
