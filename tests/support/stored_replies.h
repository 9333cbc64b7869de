// What a host message base holds once replies are appended to it, byte for
// byte, and the base's two files read as they are, to compare with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mkbbs/sim_message_base.h"
#include "support/file_bytes.h"
#include "support/reply_packet.h"

namespace satchel::testing {

// What the host base must hold for one stored reply: its header block as
// the host writes it, then the reply's text blocks unchanged.
inline std::string StoredBytes(const Reply& r, std::int32_t number) {
  const std::string text = ReplyText(r.lines);
  std::string head(128, ' ');
  head[0] = r.status;
  head.replace(1, 4, hostsim::SimMbf(number));
  const long ref = std::stol(r.reference);
  head.replace(5, 4, hostsim::SimMbf(ref > 0 ? static_cast<std::int32_t>(ref) : 0));
  head[9] = static_cast<char>(text.size() / 128 + 1);
  head.replace(10, 8, Padded(r.date, 8));
  head.replace(18, 5, Padded(r.time, 5));
  head.replace(23, 25, Padded(r.to, 25));
  head.replace(58, 25, Padded(r.from, 25));
  head.replace(83, 25, Padded(r.subject, 25));
  head[120] = '\xE1';
  return head + text;
}

// Block 1 as the writer leaves it.
inline std::string BaseHeaderBytes(std::int32_t high, std::int32_t low, std::int32_t active,
                                   const std::string& fourth = std::string(4, '\0')) {
  return hostsim::SimMbf(high) + hostsim::SimMbf(low) + hostsim::SimMbf(active) + fourth +
         std::string(112, ' ');
}

// A base as it was, then with the replies appended after its last block:
// the message file and the index file, byte for byte.
struct ExpectedBase {
  std::string message, index;
};
inline ExpectedBase Appended(const std::string& message_before, const std::string& index_before,
                             const std::vector<Reply>& replies) {
  auto high = hostsim::SimMbfValue(message_before.substr(0, 4));
  auto low = hostsim::SimMbfValue(message_before.substr(4, 4));
  auto active = hostsim::SimMbfValue(message_before.substr(8, 4));
  ExpectedBase out{message_before, index_before};
  std::int32_t record = high - low + 1;  // records before the new ones
  if (out.index.size() < static_cast<std::size_t>(record) * 4) out.index.resize(static_cast<std::size_t>(record) * 4, '\0');
  for (const Reply& r : replies) {
    const auto block = static_cast<std::int32_t>(out.message.size() / 128 + 1);
    out.message += StoredBytes(r, ++high);
    ++active;
    out.index.replace(static_cast<std::size_t>(record) * 4, 4, hostsim::SimMbf(block));
    ++record;
  }
  out.message.replace(0, 128, BaseHeaderBytes(high, low, active, message_before.substr(12, 4)));
  return out;
}

// A base's message file and index file as they stand now.
struct BaseFiles {
  std::string message, index;
};
inline BaseFiles ReadBaseFiles(const std::string& message_path) {
  return {ReadFile(message_path), ReadFile(message_path + ".NDX")};
}

}  // namespace satchel::testing
