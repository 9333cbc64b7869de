// NEWFILES.DAT: the header and the new entries of each file directory.
#include "packet/new_files.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

#include "packet/line_ends.h"
#include "platform/files.h"

namespace satchel {

namespace {

// Listings of this size or less hold no entries.
constexpr long long kSmallestListing = 50;
// Columns (0-based) of an entry line's date mm-dd-yy.
constexpr std::size_t kDateColumn = 23;
constexpr std::size_t kSecondDash = 28;
constexpr std::size_t kAfterDate = 31;
// Bytes a line's test reads from its start, whatever its length.
constexpr std::size_t kReadAhead = kAfterDate + 1;

std::string_view Part(std::string_view text, std::size_t pos, std::size_t n) {
  if (pos >= text.size()) return {};
  return text.substr(pos, n);
}

std::string LastTwo(std::string_view text) {
  return std::string(text.size() >= 2 ? text.substr(text.size() - 2) : text);
}

void WriteLine(BufferedWriter& out, std::string_view line) {
  out.Write(line);
  out.Write("\r\n");
}

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Follows the listing line by line: an entry dated on or after the visit is
// copied with its continuation lines and a closing line of one space.
class ListingFilter {
 public:
  ListingFilter(std::string_view visit_key, bool graphics, BufferedWriter& out)
      : visit_key_(visit_key), graphics_(graphics), out_(out) {
    // yy of the visit; a shorter key counts its missing characters as zero.
    for (std::size_t i = 0; i < 2; ++i)
      visit_year_ = visit_year_ << 8 | (i < visit_key.size() ? static_cast<unsigned char>(visit_key[i]) : 0u);
    gate_ = 0;  // the first line is always looked at
  }

  void Line(std::string_view line) {
    Follow(line);
    gate_ = in_entry_ ? 0 : visit_year_;
  }

  // The same for a line of the read block, with at least kReadAhead bytes
  // readable from its start. An entry's date key starts with its year
  // (columns 30-31): outside an entry, a line whose bytes there come before
  // the visit's year is no entry from the visit on. That is most lines, and
  // they cost one comparison.
  void BlockLine(const char* p, std::size_t length) {
    const unsigned year = static_cast<unsigned char>(p[kSecondDash + 1]) << 8 |
                          static_cast<unsigned char>(p[kSecondDash + 2]);
    if (year < gate_) return;
    Line(WithoutCr(std::string_view(p, std::min(length, kMaxListingLine))));
  }

  void Finish() {
    if (in_entry_) WriteLine(out_, " ");
    in_entry_ = false;
  }

 private:
  void Follow(std::string_view line) {
    if (in_entry_) {
      if (!line.empty() && line[0] == ' ') {
        Continuation(line);
        return;
      }
      WriteLine(out_, " ");
      in_entry_ = false;
    }
    if (first_line_) {
      first_line_ = false;
      return;
    }
    if (line.size() <= kAfterDate || line[kSecondDash] != '-' || line[kAfterDate] != ' ') return;
    if (DateKeyBefore(line)) return;
    WriteLine(out_, line);
    in_entry_ = true;
  }

  // The entry's date key (yymm-dd from columns 30-31 and 24-28) compared
  // with the visit's as text, without building it.
  bool DateKeyBefore(std::string_view line) const {
    const char key[] = {line[kSecondDash + 1], line[kSecondDash + 2], line[kDateColumn],
                        line[kDateColumn + 1], line[kDateColumn + 2], line[kDateColumn + 3],
                        line[kDateColumn + 4]};
    const std::size_t n = std::min(sizeof key, visit_key_.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (key[i] != visit_key_[i])
        return static_cast<unsigned char>(key[i]) < static_cast<unsigned char>(visit_key_[i]);
    }
    return sizeof key < visit_key_.size();
  }

  void Continuation(std::string_view line) {
    if (graphics_) {
      WriteLine(out_, line);
      return;
    }
    std::string copy(line);
    std::size_t bar = copy.find('|');
    if (bar != std::string::npos) copy[bar] = ' ';
    WriteLine(out_, copy);
  }

  std::string visit_key_;
  bool graphics_;
  BufferedWriter& out_;
  bool first_line_ = true;
  bool in_entry_ = false;
  unsigned visit_year_ = 0;
  unsigned gate_ = 0;  // lines whose year bytes are below this are passed over
};

void AppendBounded(std::string& line, std::string_view piece) {
  if (line.size() >= kMaxListingLine) return;
  line.append(piece.substr(0, kMaxListingLine - line.size()));
}

}  // namespace

std::string VisitDateKey(std::string_view date) {
  std::string key(Part(date, 0, 2));
  key += Part(date, 2, 2);
  key += '-';
  key += LastTwo(date);
  return key;
}

std::string NewFilesHeader(Session& s) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  const std::string& name = s.config.BbsName;
  const long long centre = std::max<long long>(0, (80 - (static_cast<long long>(name.size()) + 20)) / 2);
  const platform::CalendarDate today = s.clock.Today();
  char today_text[16];
  std::snprintf(today_text, sizeof today_text, "%02d/%02d/%02d", today.month % 100, today.day % 100,
                today.year % 100);
  const std::string_view last = s.caller.LastVisitDate;

  line(" ");
  line(std::string(24, ' ') + "S a t c h e l  -  QWK for PCBoard");
  line(std::string(static_cast<std::size_t>(centre), ' ') + "New Files Scan for: " + name);
  line("");
  line(std::string(28, ' ') + "Today's Date  : " + today_text);
  line(std::string(28, ' ') + "Last Scan Date: " + std::string(Part(last, 2, 2)) + "/" +
       std::string(Part(last, 4, 2)) + "/" + std::string(Part(last, 0, 2)));
  line("");
  line(std::string(79, '-'));
  return out;
}

std::string DirectoryHeading(int number, std::string_view description) {
  const std::string digits = std::to_string(number);
  const int gap = std::max(0, 5 - (static_cast<int>(digits.size()) + 1));
  return "Scanning Directory " + digits + " " + std::string(static_cast<std::size_t>(gap), ' ') + "(" +
         std::string(description) + ")";
}

void ScanListing(std::string_view path, std::string_view visit_key, bool graphics,
                 BufferedWriter& out) {
  platform::File file;
  if (!file.Open(path, platform::File::Mode::Read)) return;
  const long long size = file.Size();
  if (size <= kSmallestListing) return;

  ListingFilter filter(visit_key, graphics, out);
  std::string carry;  // a line begun in an earlier block
  bool carrying = false;
  long long offset = 0;
  // Room past the block: the spans of its end are read whole, and a line
  // near its end is tested like any other.
  std::string buffer(kListingBlock + std::max(kLineEndSpan, kReadAhead), '\0');
  while (offset < size) {
    const std::string_view block(buffer.data(), file.ReadInto(offset, buffer.data(), kListingBlock));
    if (block.empty()) break;
    offset += static_cast<long long>(block.size());
    std::size_t start = 0;
    if (carrying) {
      const std::size_t end = block.find('\n');
      AppendBounded(carry, block.substr(0, end));
      if (end == std::string_view::npos) continue;
      filter.Line(WithoutCr(carry));
      carry.clear();
      carrying = false;
      start = end + 1;
    }
    for (std::size_t at = start; at < block.size(); at += kLineEndSpan) {
      std::uint64_t bits = LineEndBits(block.data() + at);
      if (block.size() - at < kLineEndSpan) bits &= (std::uint64_t{1} << (block.size() - at)) - 1;
      for (; bits != 0; bits &= bits - 1) {
        const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(bits));
        filter.BlockLine(block.data() + start, end - start);
        start = end + 1;
      }
    }
    if (start < block.size()) {
      AppendBounded(carry, block.substr(start));
      carrying = true;
    }
  }
  // The last line may lack its line end.
  if (carrying) filter.Line(WithoutCr(carry));
  filter.Finish();
}

void NewFilesScan(Session& s, BufferedWriter& out) {
  out.Write(NewFilesHeader(s));
  const std::string key = VisitDateKey(s.caller.LastVisitDate);
  const bool graphics = s.term.GraphicsMode;
  if (!s.config.NewFilesScanOption) {
    int number = 0;
    for (const DirectoryEntry& dir : s.host.DirectoryList) {
      WriteLine(out, DirectoryHeading(++number, dir.description));
      ScanListing(dir.path, key, graphics, out);
    }
  }
  if (!s.host.PrivateUploads) {
    WriteLine(out, "Scanning Upload Directory");
    ScanListing(s.host.UploadDirPath, key, graphics, out);
  }
}

}  // namespace satchel
