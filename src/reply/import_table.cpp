// The import's table of stored replies.
#include "reply/import_table.h"

#include <algorithm>

#include "terminal/output.h"

namespace satchel {

namespace {
constexpr std::string_view kGap = "  ";
}  // namespace

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  Line line{};
  lines_.append(conference_name).append(kGap);
  line.to = lines_.size();
  lines_.append(to).append(kGap);
  line.subject = lines_.size();
  lines_.append(subject).append(kCrLf);
  line.end = lines_.size();
  ends_.push_back(line);
}

void ImportTable::Clear() {
  lines_.clear();
  ends_.clear();
}

void ImportTable::KeepFirst(std::size_t n) {
  if (n >= ends_.size()) return;
  lines_.resize(n == 0 ? 0 : ends_[n - 1].end);
  ends_.resize(n);
}

void ImportTable::Drop(const std::vector<bool>& drop) {
  std::string lines;
  std::vector<Line> ends;
  std::size_t from = 0;
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    const Line& line = ends_[i];
    if (i >= drop.size() || !drop[i]) {
      // The same line, its offsets moved to where it now begins.
      const std::size_t shift = from - lines.size();
      lines.append(lines_, from, line.end - from);
      ends.push_back(Line{line.to - shift, line.subject - shift, line.end - shift});
    }
    from = line.end;
  }
  lines_ = std::move(lines);
  ends_ = std::move(ends);
}

// Bench row 3: every line ends in CR LF, so once enough lines have come to
// take the cursor to the window's bottom and then scroll all of it out,
// nothing of what came before stays: only the lines after those are drawn.
void ImportTable::ShowLocal(Session& s, std::size_t first, std::size_t end) const {
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(s.term.LocalColour);
  const int top = screen.window_top(), bottom = screen.window_bottom(), row = screen.row();
  const auto kept = static_cast<std::size_t>((bottom - top + 1) + (bottom - row) + 1);
  const bool in_window = row >= top && row <= bottom;
  if (in_window && end - first > kept) first = end - kept;
  const std::string_view all(lines_);
  for (std::size_t i = first; i < end; ++i) {
    const Line& line = ends_[i];
    const std::size_t from = i == 0 ? 0 : ends_[i - 1].end;
    screen.WriteText(all.substr(from, line.to - from));
    screen.WriteShown(all.substr(line.to, line.subject - kGap.size() - line.to));
    screen.WriteText(kGap);
    screen.WriteShown(all.substr(line.subject, line.end - 2 - line.subject));
    screen.WriteText(kCrLf);
  }
}

void ImportTable::Show(Session& s, std::size_t first, std::size_t count) const {
  if (first >= ends_.size() || count == 0) return;
  const std::size_t end = std::min(ends_.size(), first + count);
  SetColour(s, kImportTableColour);  // the first line's colour goes out here
  ShowLocal(s, first, end);
  const std::string& colour = s.term.CurrentColour;
  const std::size_t begin = first == 0 ? 0 : ends_[first - 1].end;
  std::string sent;
  sent.reserve(ends_[end - 1].end - begin + colour.size() * (end - first));
  std::size_t from = begin;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) sent += colour;
    sent.append(lines_, from, ends_[i].end - from);
    from = ends_[i].end;
  }
  SendText(s, sent);
}

}  // namespace satchel
