// What a caller's terminal shows of the door's output: lines of text with
// carriage returns, backspaces, cursor-left and erase-to-end applied, and
// the widest column any line reached, to hold against an 80-column screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace satchel::e2e {

class CallerScreen {
 public:
  explicit CallerScreen(const std::string& output) {
    lines_.emplace_back();
    for (std::size_t i = 0; i < output.size(); ++i) {
      const char c = output[i];
      if (c == '\x1B') {
        i = Escape(output, i);
      } else if (c == '\r') {
        col_ = 0;
      } else if (c == '\n') {
        lines_.emplace_back();
        widths_.push_back(0);
        col_ = 0;
      } else if (c == '\b') {
        col_ = col_ > 0 ? col_ - 1 : 0;
      } else if (c == '\f') {
        lines_.emplace_back();
        widths_.push_back(0);
        col_ = 0;
      } else if (static_cast<unsigned char>(c) >= ' ') {
        std::string& line = lines_.back();
        if (line.size() <= col_) line.resize(col_ + 1, ' ');
        line[col_++] = c;
        widths_.back() = std::max(widths_.back(), col_);
      }
    }
  }
  const std::vector<std::string>& lines() const { return lines_; }
  // The line that reached furthest right, and how far (in columns).
  std::size_t Widest() const { return widths_.empty() ? 0 : *std::max_element(widths_.begin(), widths_.end()); }
  std::string WidestLine() const {
    const auto at = std::max_element(widths_.begin(), widths_.end());
    return at == widths_.end() ? "" : lines_[static_cast<std::size_t>(at - widths_.begin())];
  }
  // Every line's text, trailing blanks removed, joined by single blanks.
  std::string Joined() const { return JoinedLines(lines_); }
  static std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string all;
    for (std::string line : lines) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.empty()) continue;
      if (!all.empty()) all += ' ';
      all += line;
    }
    return all;
  }

 private:
  // ESC [ parameters final: cursor left and erase to the end of the line
  // act; colours and the rest are left out. Returns the last index used.
  std::size_t Escape(const std::string& s, std::size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') return i + 1;
    std::size_t j = i + 2;
    std::string params;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) < 0x40 || s[j] > '~')) params += s[j++];
    if (j >= s.size()) return j;
    if (s[j] == 'D') {
      const std::size_t n = params.empty() ? 1 : std::stoul(params);
      col_ = col_ > n ? col_ - n : 0;
    } else if (s[j] == 'K' && lines_.back().size() > col_) {
      lines_.back().resize(col_);
    }
    return j;
  }

  std::vector<std::string> lines_;
  std::vector<std::size_t> widths_{0};
  std::size_t col_ = 0;
};

}  // namespace satchel::e2e
