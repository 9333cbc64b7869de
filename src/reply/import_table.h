// The table the import shows: one line per stored reply, gathered for a run
// and shown once the run is on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace satchel {

// The colour the table's lines are shown in.
inline constexpr TextColour kImportTableColour = TextColour::Yellow;

class ImportTable {
 public:
  // What sets kImportTableColour for the caller: the text the caller
  // receives is then built as the lines are added, by the thread that adds.
  void SetLineColour(std::string_view colour);
  void Add(std::string_view conference_name, std::string_view to, std::string_view subject);
  void Clear();  // the lines; the colour stays
  // Drops the lines after the first n.
  void KeepFirst(std::size_t n);
  // The colour, then the lines on both screens: the caller receives what
  // one colour and one line per reply would have sent, in one write.
  void Show(Session& s) const;

 private:
  // How far the local window scrolls while the lines are written, when
  // each takes one row from the cursor; nullopt when that is not known.
  std::optional<long long> Scrolls(const Session& s) const;
  // How many of the first lines scroll off the local window before the
  // last one is written: only their line ends need to reach it.
  std::size_t HiddenLines(const Session& s) const;
  // Whether the lines scroll every row of the local window off.
  bool ReplacesWindow(const Session& s) const;
  void ShowLocally(Session& s) const;

  std::string lines_;              // each ends in CR LF
  std::string colour_;
  std::string sent_;               // lines_ with colour_ before each line but the first
  std::vector<std::size_t> ends_;  // where each line's CR LF ends
  bool one_row_each_ = true;       // short of 80 columns, no control characters
};

}  // namespace satchel
