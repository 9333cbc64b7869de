// The table the import shows: one line per stored reply, gathered for a run
// and shown once the run is on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace satchel {

// The colour the table's lines are shown in.
inline constexpr TextColour kImportTableColour = TextColour::Yellow;

class ImportTable {
 public:
  void Add(std::string_view conference_name, std::string_view to, std::string_view subject);
  void Clear();
  // Drops the lines after the first n.
  void KeepFirst(std::size_t n);
  // Drops line i wherever drop[i] is set.
  void Drop(const std::vector<bool>& drop);
  // The colour, then the lines on both screens: the caller receives what
  // one colour and one line per reply would have sent, in one write.
  void Show(Session& s) const;

 private:
  std::string lines_;              // each ends in CR LF
  std::vector<std::size_t> ends_;  // where each line's CR LF ends
};

}  // namespace satchel
