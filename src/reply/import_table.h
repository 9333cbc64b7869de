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
  // one colour and one line per reply would have sent, in one write. The
  // local screen draws the control characters of To and Subject, which
  // the caller wrote, as symbols.
  void Show(Session& s) const { Show(s, 0, ends_.size()); }
  // The same for count lines from first.
  void Show(Session& s, std::size_t first, std::size_t count) const;
  std::size_t Lines() const { return ends_.size(); }

 private:
  void ShowLocal(Session& s, std::size_t first, std::size_t end) const;

  struct Line {
    std::size_t to, subject, end;  // where To and Subject begin, where the CR LF ends
  };
  std::string lines_;       // each ends in CR LF
  std::vector<Line> ends_;  // one for each line
};

}  // namespace satchel
