// Messages' texts as MESSAGES.DAT carries them, found by writing them
// through the door's own writer and reading their text blocks back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/qwk_messages.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel::testing {

// One file for them all: a file per text would make a table of thousands
// of cases slow.
inline std::vector<std::string> PacketTexts(const std::vector<std::string>& host_texts,
                                            std::string_view tagline_text) {
  ScratchDir work("satchel-packet-text");
  const std::string path = work / "MESSAGES.DAT";
  MessagesFile file;
  if (!file.Create(path, tagline_text)) return {};
  std::vector<std::pair<std::int32_t, std::int32_t>> placed;  // header block, blocks
  for (const std::string& text : host_texts) {
    const std::int32_t at = file.RunningBlock();
    placed.emplace_back(at, file.Write(MessageHeaderView{}, "ALL", text, 0));
  }
  if (!file.Close()) return {};
  const std::string bytes = ReadFile(path);
  std::vector<std::string> out;
  for (const auto& [at, blocks] : placed)
    out.push_back(bytes.substr(static_cast<std::size_t>(at) * 128, static_cast<std::size_t>(blocks - 1) * 128));
  return out;
}

inline std::string PacketText(std::string_view host_text, std::string_view tagline_text) {
  const std::vector<std::string> texts = PacketTexts({std::string(host_text)}, tagline_text);
  return texts.empty() ? "(not written)" : texts[0];
}

}  // namespace satchel::testing
