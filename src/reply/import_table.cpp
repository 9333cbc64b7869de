// The import's table of stored replies.
#include "reply/import_table.h"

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

// Bench row 3: every line ends in CR LF, so once enough lines have come to
// take the cursor to the window's bottom and then scroll all of it out,
// nothing of what came before stays: only the lines after those are drawn.
void ImportTable::ShowLocal(Session& s) const {
  platform::Screen& screen = s.console.screen();
  screen.SetAttr(s.term.LocalColour);
  const int top = screen.window_top(), bottom = screen.window_bottom(), row = screen.row();
  const auto kept = static_cast<std::size_t>((bottom - top + 1) + (bottom - row) + 1);
  const bool in_window = row >= top && row <= bottom;
  const std::size_t first = in_window && ends_.size() > kept ? ends_.size() - kept : 0;
  const std::string_view all(lines_);
  for (std::size_t i = first; i < ends_.size(); ++i) {
    const Line& line = ends_[i];
    const std::size_t from = i == 0 ? 0 : ends_[i - 1].end;
    screen.WriteText(all.substr(from, line.to - from));
    screen.WriteShown(all.substr(line.to, line.subject - kGap.size() - line.to));
    screen.WriteText(kGap);
    screen.WriteShown(all.substr(line.subject, line.end - 2 - line.subject));
    screen.WriteText(kCrLf);
  }
}

void ImportTable::Show(Session& s) const {
  if (ends_.empty()) return;
  // One write for the whole table, the first line's colour in it: each
  // write costs a switch of the line's mode and a drain.
  const std::string colour(ChangeColour(s, kImportTableColour));
  ShowLocal(s);
  std::string sent;
  sent.reserve(lines_.size() + colour.size() * ends_.size());
  std::size_t from = 0;
  for (const Line& line : ends_) {
    sent += colour;
    sent.append(lines_, from, line.end - from);
    from = line.end;
  }
  SendText(s, sent);
}

}  // namespace satchel
