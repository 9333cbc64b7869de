// make bench row 4 (New-files scan of a 100 MB listing): the line ends of a
// read block found a span at a time, one bit each, with SSE2 where the
// compiler has it. A listing of 100 MB has millions of short lines, and a
// search per line costs more than the line's own test; the byte loop alone
// took the row to twice its floor. The door's one use of SIMD.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace satchel::platform {

// Bytes looked at as one mask.
inline constexpr std::size_t kLineEndSpan = 64;

// Bit i is set when p[i] is '\n'. Reads all kLineEndSpan bytes.
inline std::uint64_t LineEndBits(const char* p) {
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kLineEndSpan; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, nl)))) << i;
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kLineEndSpan; ++i) bits |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  return bits;
#endif
}

}  // namespace satchel::platform
