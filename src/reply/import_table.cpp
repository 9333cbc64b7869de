// The import's table of stored replies.
#include "reply/import_table.h"

#include <algorithm>

#include "common/text.h"
#include "terminal/output.h"

namespace satchel {

namespace {
// Written from the first column, the line takes exactly one row.
bool OneRow(std::string_view line) {
  return line.size() < static_cast<std::size_t>(platform::Screen::kCols) &&
         PrintableRun(line.data(), line.size()) == line.size();
}
}  // namespace

void ImportTable::SetLineColour(std::string_view colour) { colour_ = colour; }

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  // Sized once and copied into, piece by piece: this runs for every reply.
  constexpr std::string_view kLineEnd = kCrLf;
  const std::string_view pieces[] = {conference_name, "  ", to, "  ", subject, kLineEnd};
  std::size_t length = 0;
  for (const std::string_view piece : pieces) length += piece.size();
  const std::size_t start = lines_.size();
  lines_.resize(start + length);
  char* out = lines_.data() + start;
  for (const std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
  const std::string_view line = std::string_view(lines_).substr(start);
  one_row_each_ = one_row_each_ && OneRow(line.substr(0, length - kLineEnd.size()));
  if (!ends_.empty()) sent_.append(colour_);
  sent_.append(line);
  ends_.push_back(lines_.size());
}

void ImportTable::Clear() {
  lines_.clear();
  sent_.clear();
  ends_.clear();
  one_row_each_ = true;
}

std::size_t ImportTable::HiddenLines(const Session& s) const {
  const platform::Screen& screen = s.console.screen();
  const long long row = screen.row(), top = screen.window_top(), bottom = screen.window_bottom();
  if (!one_row_each_ || screen.col() != 1 || row < top || row > bottom) return 0;
  const auto lines = static_cast<long long>(ends_.size());
  const long long scrolls = std::max(0LL, row + lines - bottom);
  // Line i goes to row + i and ends up scrolls rows higher.
  return static_cast<std::size_t>(std::clamp(top + scrolls - row, 0LL, lines));
}

void ImportTable::Show(Session& s) const {
  if (ends_.empty()) return;
  SetColour(s, kImportTableColour);  // the first line's colour goes out here
  const std::size_t hidden = HiddenLines(s);
  if (hidden > 0) {
    // Once the cursor is on the bottom row and a window's height of line
    // ends has blanked every row, more of them change nothing.
    const platform::Screen& screen = s.console.screen();
    const auto blanking = static_cast<std::size_t>(screen.window_bottom() - screen.row() + screen.window_bottom() -
                                                   screen.window_top() + 1);
    std::string line_ends;
    for (std::size_t i = 0; i < std::min(hidden, blanking); ++i) line_ends += kCrLf;
    WriteLocal(s, line_ends);
  }
  WriteLocal(s, std::string_view(lines_).substr(hidden > 0 ? ends_[hidden - 1] : 0));
  const std::string& colour = s.term.CurrentColour;
  if (colour == colour_) {
    SendText(s, sent_);
  } else {
    std::string sent;
    sent.reserve(lines_.size() + colour.size() * ends_.size());
    std::size_t from = 0;
    for (std::size_t end : ends_) {
      if (from > 0) sent += colour;
      sent.append(lines_, from, end - from);
      from = end;
    }
    SendText(s, sent);
  }
  const std::size_t last = ends_.size() > 1 ? ends_[ends_.size() - 2] : 0;
  s.term.WorkText.assign(lines_, last, ends_.back() - last - 2);
}

}  // namespace satchel
