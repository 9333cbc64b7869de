// The parts of a listing scanned side by side. A part runs from its anchor,
// the first line starting in it that does not start with a blank, to the
// next part's anchor. At an anchor the filter's state no longer depends on
// the lines before: an entry open there ends, and the part before closes it
// when it finishes. The blank lines before an anchor belong to the part
// before, whose entry they may continue.
#include "formats/listing_parts.h"

#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/listing_filter.h"
#include "formats/listing_lines.h"

namespace satchel {

namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// The first line start at or after begin (a line end at begin - 1 or
// later ends the line before it); -1 when no line starts there.
long long FirstLineStart(const platform::File& file, long long size, long long begin) {
  if (begin == 0) return 0;
  char chunk[4096];
  for (long long at = begin - 1; at < size;) {
    const std::size_t n = file.ReadInto(at, chunk, sizeof chunk);
    if (n == 0) return -1;
    if (const void* end = std::memchr(chunk, '\n', n)) return at + (static_cast<const char*>(end) - chunk) + 1;
    at += static_cast<long long>(n);
  }
  return -1;
}

class ListingPart {
 public:
  ListingPart(long long end, std::string_view visit_key, bool graphics, ListingOut out, bool first,
              std::size_t limit)
      : end_(end), limit_(limit), filter_(visit_key, graphics, out, first), anchored_(first) {}

  // Until the anchor the filter's gate is 0, so every line comes to Take.
  void BlockLine(const char* p, std::size_t length, long long offset) {
    if (ListingYear(p) < filter_.gate() && offset < end_) return;
    Take(ListingLineText(p, length), offset);
  }
  void Line(std::string_view text, long long offset) { Take(text, offset); }
  bool done() const { return done_; }

  // Where the part stopped for want of memory; -1 when it did not.
  long long resume() const { return resume_; }
  // The rest goes straight to the file.
  void MoveTo(BufferedWriter& out) {
    filter_.Redirect(ListingOut(out));
    limit_ = kNoLimit;
    done_ = false;
    resume_ = -1;
  }
  void Finish() { filter_.Finish(); }

 private:
  void Take(std::string_view line, long long offset) {
    if (done_) return;
    const bool blank = !line.empty() && line[0] == ' ';
    if (!anchored_) {
      if (blank) return;
      anchored_ = true;
    }
    if (offset >= end_ && !blank) {
      done_ = true;  // the next part's anchor
      return;
    }
    if (filter_.held() >= limit_) {
      done_ = true;
      resume_ = offset;
      return;
    }
    // A line the filter's own gate would pass over does nothing there.
    filter_.Line(line);
  }

  long long end_;
  std::size_t limit_;
  ListingFilter filter_;
  bool anchored_;
  bool done_ = false;
  long long resume_ = -1;
};

}  // namespace

void ScanListingParts(const platform::File& file, long long size, std::string_view visit_key, bool graphics,
                      unsigned parts, BufferedWriter& out, std::size_t part_memory) {
  if (parts == 0) parts = 1;
  std::vector<std::string> held(parts);
  std::vector<std::unique_ptr<ListingPart>> part;
  for (unsigned k = 0; k < parts; ++k) {
    const long long end = size * (k + 1) / parts;
    part.push_back(k == 0 ? std::make_unique<ListingPart>(end, visit_key, graphics, ListingOut(out), true, kNoLimit)
                          : std::make_unique<ListingPart>(end, visit_key, graphics, ListingOut(held[k]), false,
                                                          part_memory));
  }
  auto scan = [&](unsigned k) {
    const long long from = FirstLineStart(file, size, size * k / parts);
    if (from >= 0 && from < size) ForEachListingLine(file, size, from, *part[k]);
  };
  std::vector<std::thread> threads;
  std::vector<unsigned> here = {0};
  for (unsigned k = 1; k < parts; ++k) {
    try {
      threads.emplace_back(scan, k);
    } catch (const std::system_error&) {
      here.push_back(k);  // no thread to be had: scanned here instead
    }
  }
  for (unsigned k : here) scan(k);
  for (std::thread& t : threads) t.join();

  for (unsigned k = 0; k < parts; ++k) {
    out.Write(held[k]);
    std::string().swap(held[k]);
    const long long resume = part[k]->resume();
    part[k]->MoveTo(out);
    if (resume >= 0) ForEachListingLine(file, size, resume, *part[k]);
    part[k]->Finish();
  }
}

}  // namespace satchel
