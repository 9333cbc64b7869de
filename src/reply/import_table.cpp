// The import's table of stored replies.
#include "reply/import_table.h"

#include "terminal/output.h"

namespace satchel {

namespace {

// What WriteText acts on instead of putting it in a cell.
bool IsScreenControl(char c) {
  return c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\f';
}

bool FitsItsRow(std::string_view text) {
  if (text.size() >= static_cast<std::size_t>(platform::Screen::kCols)) return false;  // would wrap
  for (char c : text)
    if (IsScreenControl(c)) return false;
  return true;
}

}  // namespace

void WriteLinesOnScreen(platform::Screen& screen, std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t cr = lines.find("\r\n");
    if (cr == std::string_view::npos) {
      screen.WriteText(lines);
      return;
    }
    const std::string_view text = lines.substr(0, cr);
    const int row = screen.row();
    const bool direct = screen.col() == 1 && row >= screen.window_top() && row <= screen.window_bottom() &&
                        FitsItsRow(text);
    if (direct) {
      screen.PutDirect(row, 1, text, screen.attr());
      if (row == screen.window_bottom()) {
        screen.ScrollUp(screen.window_top(), screen.window_bottom(), screen.attr());
      } else {
        screen.MoveCursor(row + 1, 1);
      }
    } else {
      screen.WriteText(lines.substr(0, cr + 2));
    }
    lines.remove_prefix(cr + 2);
  }
}

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  lines_.append(conference_name).append("  ").append(to).append("  ").append(subject).append(kCrLf);
  ends_.push_back(lines_.size());
}

void ImportTable::Clear() {
  lines_.clear();
  ends_.clear();
}

void ImportTable::Show(Session& s) const {
  if (ends_.empty()) return;
  SetColour(s, TextColour::Yellow);  // the first line's colour goes out here
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(s.term.LocalColour);
  WriteLinesOnScreen(screen, lines_);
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
