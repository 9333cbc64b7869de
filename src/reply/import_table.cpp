// The import's table of stored replies.
#include "reply/import_table.h"

#include <algorithm>
#include <optional>

#include "common/text.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr std::string_view kLineEnd = kCrLf;

// Written from the first column, the line takes exactly one row.
bool OneRow(std::string_view line) {
  return line.size() < static_cast<std::size_t>(platform::Screen::kCols) &&
         PrintableRun(line.data(), line.size()) == line.size();
}
}  // namespace

void ImportTable::SetLineColour(std::string_view colour) { colour_ = colour; }

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  // Sized once and copied into, piece by piece: this runs for every reply.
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

void ImportTable::KeepFirst(std::size_t n) {
  if (n >= ends_.size()) return;
  if (n == 0) {
    Clear();
    return;
  }
  lines_.resize(ends_[n - 1]);
  sent_.resize(ends_[n - 1] + (n - 1) * colour_.size());
  ends_.resize(n);
}

std::optional<long long> ImportTable::Scrolls(const Session& s) const {
  const platform::Screen& screen = s.console.screen();
  const long long row = screen.row(), bottom = screen.window_bottom();
  if (!one_row_each_ || screen.col() != 1 || row < screen.window_top() || row > bottom) return std::nullopt;
  return std::max(0LL, row + static_cast<long long>(ends_.size()) - bottom);
}

std::size_t ImportTable::HiddenLines(const Session& s) const {
  const std::optional<long long> scrolls = Scrolls(s);
  if (!scrolls) return 0;
  const platform::Screen& screen = s.console.screen();
  // Line i goes to row + i and ends up scrolls rows higher.
  return static_cast<std::size_t>(
      std::clamp(screen.window_top() + *scrolls - screen.row(), 0LL, static_cast<long long>(ends_.size())));
}

bool ImportTable::ReplacesWindow(const Session& s) const {
  const std::optional<long long> scrolls = Scrolls(s);
  const platform::Screen& screen = s.console.screen();
  return scrolls && *scrolls >= screen.window_bottom() - screen.window_top() + 1;
}

void ImportTable::ShowLocally(Session& s) const {
  platform::Screen& screen = s.console.screen();
  if (ReplacesWindow(s)) {
    // The window ends blank but for the last lines, one to a row above the
    // bottom one, where the cursor is left: drawn as such rather than
    // scrolled line by line.
    const int top = screen.window_top(), bottom = screen.window_bottom();
    const std::uint8_t attr = s.term.LocalColour;
    screen.SetAttr(attr);
    screen.ClearRows(top, bottom, attr);
    const std::size_t shown = std::min(ends_.size(), static_cast<std::size_t>(bottom - top));
    for (std::size_t i = ends_.size() - shown; i < ends_.size(); ++i) {
      const std::size_t from = i > 0 ? ends_[i - 1] : 0;
      const int row = bottom - static_cast<int>(ends_.size() - i);
      screen.PutDirect(row, 1, std::string_view(lines_).substr(from, ends_[i] - from - kLineEnd.size()), attr);
    }
    screen.MoveCursor(bottom, 1);
    return;
  }
  // The lines that scroll off before the last one is written need only
  // their line ends, which the window shows as blank rows.
  const std::size_t hidden = HiddenLines(s);
  if (hidden > 0) {
    std::string line_ends;
    for (std::size_t i = 0; i < hidden; ++i) line_ends += kCrLf;
    WriteLocal(s, line_ends);
  }
  WriteLocal(s, std::string_view(lines_).substr(hidden > 0 ? ends_[hidden - 1] : 0));
}

void ImportTable::Show(Session& s) const {
  if (ends_.empty()) return;
  SetColour(s, kImportTableColour);  // the first line's colour goes out here
  ShowLocally(s);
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
