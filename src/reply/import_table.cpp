// The import's table of stored replies.
#include "reply/import_table.h"

#include <algorithm>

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

void ImportTable::Show(Session& s, std::size_t first, std::size_t count) const {
  if (first >= ends_.size() || count == 0) return;
  const std::size_t end_line = std::min(ends_.size(), first + count);
  const std::size_t begin = first == 0 ? 0 : ends_[first - 1];
  const std::size_t end = ends_[end_line - 1];
  SetColour(s, kImportTableColour);  // the first line's colour goes out here
  WriteLocal(s, std::string_view(lines_).substr(begin, end - begin));
  const std::string& colour = s.term.CurrentColour;
  std::string sent;
  sent.reserve(end - begin + colour.size() * (end_line - first));
  std::size_t from = begin;
  for (std::size_t i = first; i < end_line; ++i) {
    if (from > begin) sent += colour;
    sent.append(lines_, from, ends_[i] - from);
    from = ends_[i];
  }
  SendText(s, sent);
  const std::size_t last = end_line > 1 ? ends_[end_line - 2] : 0;
  s.term.WorkText.assign(lines_, last, end - last - 2);
}

}  // namespace satchel
