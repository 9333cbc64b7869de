// A received QWK packet read back as an offline reader reads it, with byte
// handling of its own: the messages of MESSAGES.DAT and the records of an
// index file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkbbs/sim_message_base.h"

namespace satchel::e2e {

struct PacketMessage {
  std::int32_t block = 0;  // where its header is, counted from 1
  char status = ' ';
  std::int32_t number = 0;
  int conference = 0;
  std::string to, from, subject;
  std::vector<std::string> lines;
};

inline std::vector<PacketMessage> ReadMessagesDat(const std::string& bytes) {
  std::vector<PacketMessage> out;
  auto field = [&](std::size_t at, std::size_t width) {
    std::string f = bytes.substr(at, width);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\0')) f.pop_back();
    return f;
  };
  for (std::size_t at = 128; at + 128 <= bytes.size();) {
    PacketMessage m;
    m.block = static_cast<std::int32_t>(at / 128 + 1);
    m.status = bytes[at];
    m.number = std::stoi(field(at + 1, 7));
    m.to = field(at + 21, 25);
    m.from = field(at + 46, 25);
    m.subject = field(at + 71, 25);
    const int blocks = std::stoi(field(at + 116, 6));
    m.conference = static_cast<unsigned char>(bytes[at + 123]) | (static_cast<unsigned char>(bytes[at + 124]) << 8);
    std::string text = field(at + 128, static_cast<std::size_t>(blocks - 1) * 128);
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\xE3', start);
      m.lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    out.push_back(m);
    at += static_cast<std::size_t>(blocks) * 128;
  }
  return out;
}

// The header blocks an index file (NNN.NDX, PERSONAL.NDX) points at: five
// bytes a record, an MBF block number and the conference.
inline std::vector<std::int32_t> ReadIndexBlocks(const std::string& bytes) {
  std::vector<std::int32_t> blocks;
  for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5)
    blocks.push_back(hostsim::SimMbfValue(std::string_view(bytes).substr(at, 4)));
  return blocks;
}

}  // namespace satchel::e2e
