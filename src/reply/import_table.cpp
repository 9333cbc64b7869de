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
  SetColour(s, kImportTableColour);  // the first line's colour goes out here
  WriteLocal(s, lines_);
  const std::string& colour = s.term.CurrentColour;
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

}  // namespace satchel
