// TODOOR.EXT, the extended QWK file a reader may put into a reply packet:
// lines "AREA n flags" that join or leave conferences.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace satchel {

inline constexpr char kToDoorName[] = "TODOOR.EXT";
// The caller wrote it: no more of it is read.
inline constexpr std::size_t kToDoorLimit = 64 * 1024;

struct AreaRequest {
  enum class Action { Select, Deselect };
  using Number = NumberRead;
  Action action = Action::Select;
  char flag = 'a';               // as written: a, p, g or D
  Number number = Number::Good;
  long long conference = 0;      // when Good
  std::string written;           // the number's text as the line had it
};

// The requests of the file's text, in its order: a line with a, p or g
// selects, one with D deselects; other lines are ignored. Only the first
// line for a conference counts, and text past kToDoorLimit is not read
// (nor a line the limit cuts).
std::vector<AreaRequest> ReadToDoorText(std::string_view text);

}  // namespace satchel
