// The 128-byte QWK message header: where each field sits. A reply file's
// headers use the same layout.
#pragma once

#include <cstddef>

namespace satchel::qwkmsg {

inline constexpr std::size_t kBlock = 128;
// The most blocks a message may have, its header among them: a host message
// header keeps the count in one byte.
inline constexpr long kMaxBlocks = 255;
// Header block offsets (0-based).
inline constexpr std::size_t kStatus = 0;
inline constexpr std::size_t kNumber = 1;
inline constexpr std::size_t kNumberWidth = 7;
inline constexpr std::size_t kDate = 8;
inline constexpr std::size_t kDateWidth = 8;
inline constexpr std::size_t kTime = 16;
inline constexpr std::size_t kTimeWidth = 5;
inline constexpr std::size_t kTo = 21;
inline constexpr std::size_t kFrom = 46;
inline constexpr std::size_t kSubject = 71;
inline constexpr std::size_t kNameWidth = 25;
inline constexpr std::size_t kPassword = 96;
inline constexpr std::size_t kPasswordWidth = 12;
inline constexpr std::size_t kReference = 108;
inline constexpr std::size_t kReferenceWidth = 8;
inline constexpr std::size_t kBlockCount = 116;
inline constexpr std::size_t kBlockCountWidth = 6;
inline constexpr std::size_t kActiveFlag = 122;  // 0xE1
inline constexpr std::size_t kConference = 123;  // 16-bit little-endian
inline constexpr std::size_t kReserved = 125;

}  // namespace satchel::qwkmsg
