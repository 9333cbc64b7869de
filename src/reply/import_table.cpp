// The import's table of stored replies.
#include "reply/import_table.h"

#include <algorithm>

#include "terminal/output.h"

namespace satchel {

namespace {
// Written from the first column, the line takes exactly one row.
bool OneRow(std::string_view line) {
  return line.size() < static_cast<std::size_t>(platform::Screen::kCols) &&
         std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}
}  // namespace

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  const std::size_t start = lines_.size();
  lines_.append(conference_name).append("  ").append(to).append("  ").append(subject);
  one_row_each_ = one_row_each_ && OneRow(std::string_view(lines_).substr(start));
  lines_.append(kCrLf);
  ends_.push_back(lines_.size());
}

void ImportTable::Clear() {
  lines_.clear();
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
  SetColour(s, TextColour::Yellow);  // the first line's colour goes out here
  const std::size_t hidden = HiddenLines(s);
  if (hidden > 0) {
    std::string line_ends;
    for (std::size_t i = 0; i < hidden; ++i) line_ends += kCrLf;
    WriteLocal(s, line_ends);
  }
  WriteLocal(s, std::string_view(lines_).substr(hidden > 0 ? ends_[hidden - 1] : 0));
  const std::string& colour = s.term.CurrentColour;
  if (colour.empty()) {
    SendText(s, lines_);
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
