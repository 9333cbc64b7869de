// NEWFILES.DAT: the header and the new entries of each file directory.
#include "packet/new_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace satchel {

namespace {

// Listings of this size or less hold no entries.
constexpr long long kSmallestListing = 50;
// Columns (0-based) of an entry line's date mm-dd-yy.
constexpr std::size_t kDateColumn = 23;
constexpr std::size_t kSecondDash = 28;
constexpr std::size_t kAfterDate = 31;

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

// Follows the listing line by line: an entry dated on or after the visit is
// copied with its continuation lines and a closing line of one space.
class ListingFilter {
 public:
  ListingFilter(std::string_view visit_key, bool graphics, BufferedWriter& out)
      : visit_key_(visit_key), graphics_(graphics), out_(out) {}

  void Line(std::string_view line) {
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

  void Finish() {
    if (in_entry_) WriteLine(out_, " ");
    in_entry_ = false;
  }

 private:
  // The entry's date key (yymm-dd from columns 30-31 and 24-28) compared
  // with the visit's as text, without building it: every entry is tested.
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
};

void AppendBounded(std::string& line, std::string_view piece) {
  if (line.size() >= kMaxListingLine) return;
  line.append(piece.substr(0, kMaxListingLine - line.size()));
}

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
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
  std::string buffer(kListingBlock, '\0');
  while (offset < size) {
    const std::string_view block(buffer.data(), file.ReadInto(offset, buffer.data(), buffer.size()));
    if (block.empty()) break;
    offset += static_cast<long long>(block.size());
    const char* data = block.data();
    std::size_t start = 0;
    while (start <= block.size()) {
      const void* hit = std::memchr(data + start, '\n', block.size() - start);
      if (hit == nullptr) {
        if (start < block.size()) {
          AppendBounded(carry, block.substr(start));
          carrying = true;
        }
        break;
      }
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      std::string_view piece = block.substr(start, end - start);
      if (carrying) {
        AppendBounded(carry, piece);
        filter.Line(WithoutCr(carry));
        carry.clear();
        carrying = false;
      } else {
        filter.Line(WithoutCr(piece.substr(0, kMaxListingLine)));
      }
      start = end + 1;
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
