// Byte layout of a host message base: the message file of 128-byte blocks
// (block 1 the base header, then header + text blocks per message) and its
// .NDX index of 4-byte MBF block numbers.
#pragma once

#include <cstddef>

namespace satchel::msgbase {

inline constexpr std::size_t kBlock = 128;
inline constexpr std::size_t kIndexRecord = 4;

// Block 1, the base header.
inline constexpr std::size_t kHighMessage = 0;    // MBF
inline constexpr std::size_t kLowMessage = 4;     // MBF
inline constexpr std::size_t kActiveMessages = 8; // MBF
inline constexpr std::size_t kFourthCounter = 12; // kept as read
inline constexpr std::size_t kLockField = 16;
inline constexpr std::size_t kLockFieldWidth = 6;

// A message's header block.
inline constexpr std::size_t kStatus = 0;
inline constexpr std::size_t kNumber = 1;       // MBF
inline constexpr std::size_t kReference = 5;    // MBF
inline constexpr std::size_t kBlockCount = 9;   // one byte, header included
inline constexpr std::size_t kDate = 10;        // "mm-dd-yy"
inline constexpr std::size_t kDateWidth = 8;
inline constexpr std::size_t kTime = 18;        // "hh:mm"
inline constexpr std::size_t kTimeWidth = 5;
inline constexpr std::size_t kTo = 23;
inline constexpr std::size_t kFrom = 58;
inline constexpr std::size_t kSubject = 83;
inline constexpr std::size_t kNameWidth = 25;   // To, From, Subject
inline constexpr std::size_t kPassword = 108;
inline constexpr std::size_t kPasswordWidth = 12;
inline constexpr std::size_t kActiveFlag = 120;  // 0xE1 = active
inline constexpr std::size_t kEchoFlag = 121;    // 'E' or space

inline constexpr unsigned char kActive = 0xE1;

}  // namespace satchel::msgbase
