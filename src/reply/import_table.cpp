// The import's table of stored replies.
#include "reply/import_table.h"

#include "terminal/output.h"

namespace satchel {

void ImportTable::Add(std::string_view conference_name, std::string_view to, std::string_view subject) {
  constexpr std::string_view kGap = "  ";
  for (const std::string_view piece : {conference_name, kGap, to, kGap, subject, std::string_view(kCrLf)})
    lines_.append(piece);
  ends_.push_back(lines_.size());
}

void ImportTable::Clear() {
  lines_.clear();
  ends_.clear();
}

void ImportTable::KeepFirst(std::size_t n) {
  if (n >= ends_.size()) return;
  lines_.resize(n == 0 ? 0 : ends_[n - 1]);
  ends_.resize(n);
}

void ImportTable::Show(Session& s) const {
  if (ends_.empty()) return;
  // One write for the whole table, the first line's colour in it: each
  // write costs a switch of the line's mode and a drain.
  const std::string colour(ChangeColour(s, kImportTableColour));
  WriteLocal(s, lines_);
  std::string sent;
  sent.reserve(lines_.size() + colour.size() * ends_.size());
  std::size_t from = 0;
  for (std::size_t end : ends_) {
    sent += colour;
    sent.append(lines_, from, end - from);
    from = end;
  }
  SendText(s, sent);
  const std::size_t last = ends_.size() > 1 ? ends_[ends_.size() - 2] : 0;
  s.term.WorkText.assign(lines_, last, ends_.back() - last - 2);
}

}  // namespace satchel
