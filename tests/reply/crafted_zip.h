// A ZIP archive written member by member with any names at all ("../x",
// absolute paths, directories), as a hostile packet would carry them.
// Members are stored uncompressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satchel::testing {

struct ZipMember {
  std::string name;   // as stored; a trailing "/" makes a directory entry
  std::string bytes;
};

inline std::uint32_t ZipCrc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void Le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string CraftedZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const ZipMember& m : members) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = ZipCrc32(m.bytes);
    const auto size = static_cast<std::uint32_t>(m.bytes.size());
    const auto name_length = static_cast<std::uint32_t>(m.name.size());
    const bool directory = !m.name.empty() && m.name.back() == '/';
    Le(out, 0x04034B50, 4);  // local header
    Le(out, 10, 2);          // version needed
    Le(out, 0, 2);           // flags
    Le(out, 0, 2);           // stored
    Le(out, 0, 2);           // time
    Le(out, 0x21, 2);        // date: 1980-01-01
    Le(out, crc, 4);
    Le(out, size, 4);
    Le(out, size, 4);
    Le(out, name_length, 2);
    Le(out, 0, 2);
    out += m.name + m.bytes;

    Le(central, 0x02014B50, 4);
    Le(central, 0x031E, 2);  // made by: Unix
    Le(central, 10, 2);
    Le(central, 0, 2);
    Le(central, 0, 2);
    Le(central, 0, 2);
    Le(central, 0x21, 2);
    Le(central, crc, 4);
    Le(central, size, 4);
    Le(central, size, 4);
    Le(central, name_length, 2);
    Le(central, 0, 2);  // extra
    Le(central, 0, 2);  // comment
    Le(central, 0, 2);  // disk
    Le(central, 0, 2);  // internal attributes
    Le(central, directory ? (040755u << 16) | 0x10 : (0100644u << 16), 4);
    Le(central, offset, 4);
    central += m.name;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  const auto central_size = static_cast<std::uint32_t>(central.size());
  out += central;
  Le(out, 0x06054B50, 4);
  Le(out, 0, 2);
  Le(out, 0, 2);
  Le(out, static_cast<std::uint32_t>(members.size()), 2);
  Le(out, static_cast<std::uint32_t>(members.size()), 2);
  Le(out, central_size, 4);
  Le(out, central_offset, 4);
  Le(out, 0, 2);
  return out;
}

}  // namespace satchel::testing
