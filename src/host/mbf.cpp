// MBF conversions: whole numbers only, truncated toward zero.
#include "host/mbf.h"

#include <bit>

namespace satchel {

std::int32_t MbfToLong(std::string_view bytes) {
  if (bytes.size() != 4) return 0;
  auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  if (b(3) == 0) return 0;
  std::uint32_t m = b(0) | (b(1) << 8) | (((b(2) & 127) | 128) << 16);
  bool negative = (b(2) & 128) != 0;
  int k = static_cast<int>(b(3)) - 152;
  if (k > 0) {
    for (int i = 0; i < k; ++i) {
      m <<= 1;
      if (m & 0x80000000u) return 0;
    }
  } else if (k < 0) {
    m = (-k >= 32) ? 0 : (m >> -k);
  }
  auto v = static_cast<std::int32_t>(m);
  return negative ? -v : v;
}

void PutMbfAt(char* out, std::int32_t value) {
  if (value == 0) {
    out[0] = out[1] = out[2] = out[3] = '\0';
    return;
  }
  std::uint32_t m = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Normalised to 24 bits in one shift each way; bits shifted out on the
  // right are dropped, as one shift at a time would drop them.
  const int width = std::bit_width(m);
  int e = 152 + width - 24;
  m = width > 24 ? m >> (width - 24) : m << (24 - width);
  out[0] = static_cast<char>(m & 255);
  out[1] = static_cast<char>((m >> 8) & 255);
  out[2] = static_cast<char>(((m >> 16) & 127) | (value < 0 ? 128 : 0));
  out[3] = static_cast<char>(e);
}

std::string LongToMbf(std::int32_t value) {
  std::string out(4, '\0');
  PutMbfAt(out.data(), value);
  return out;
}

}  // namespace satchel
