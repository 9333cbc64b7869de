// NEWFILES.DAT: the header and the new entries of each file directory.
#include "formats/new_files.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "formats/listing_filter.h"
#include "formats/listing_lines.h"
#include "formats/listing_parts.h"
#include "platform/files.h"

namespace satchel {

namespace {

// Listings of this size or less hold no entries.
constexpr long long kSmallestListing = 50;
// A listing this large is read in parts side by side, a part of at least
// this size to each thread, at most kMaxListingParts of them.
constexpr long long kListingPartSize = 8LL << 20;
constexpr unsigned kMaxListingParts = 4;

// substr throws when pos is past the end; this gives an empty piece instead, so a short or empty
// date does not stop the scan.
std::string_view Part(std::string_view text, std::size_t pos, std::size_t n) {
  if (pos >= text.size()) return {};
  return text.substr(pos, n);
}

std::string LastTwo(std::string_view text) {
  return std::string(text.size() >= 2 ? text.substr(text.size() - 2) : text);
}

// Parts for a listing of this size on this machine.
unsigned ListingParts(long long size) {
  // hardware_concurrency may return 0 when the count is unknown, which the lower bound of 1 turns
  // into a single part. With 8 cores a listing of 40 MiB gives min(5, 8, 4) = 4 parts, and one of
  // 12 MiB gives 1.
  const unsigned cores = std::thread::hardware_concurrency();
  const long long by_size = size / kListingPartSize;
  return static_cast<unsigned>(std::max<long long>(1, std::min<long long>({by_size, cores, kMaxListingParts})));
}

}  // namespace

// Turns yymmdd into yymm-dd, 940315 into 9403-15: the order in which ListingFilter takes the
// characters of an entry's date, so that comparing text compares dates.
std::string VisitDateKey(std::string_view date) {
  std::string key(Part(date, 0, 2));
  key += Part(date, 2, 2);
  key += '-';
  key += LastTwo(date);
  return key;
}

std::string NewFilesHeader(std::string_view name, const platform::CalendarDate& today,
                           std::string_view last) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  // The title is 20 characters plus the name, so a name of 10 is indented by 25. Past 60 the
  // difference is negative and is held at 0, since it becomes a string length.
  const long long centre = std::max<long long>(0, (80 - (static_cast<long long>(name.size()) + 20)) / 2);
  char today_text[16];
  std::snprintf(today_text, sizeof today_text, "%02d/%02d/%02d", today.month % 100, today.day % 100,
                today.year % 100);

  line(" ");
  line(std::string(24, ' ') + "S a t c h e l  -  QWK for PCBoard");
  line(std::string(static_cast<std::size_t>(centre), ' ') + "New Files Scan for: " + std::string(name));
  line("");
  line(std::string(28, ' ') + "Today's Date  : " + today_text);
  // The yymmdd date is shown as mm/dd/yy: 940315 gives 03/15/94.
  line(std::string(28, ' ') + "Last Scan Date: " + std::string(Part(last, 2, 2)) + "/" +
       std::string(Part(last, 4, 2)) + "/" + std::string(Part(last, 0, 2)));
  line("");
  line(std::string(79, '-'));
  return out;
}

std::string DirectoryHeading(int number, std::string_view description) {
  const std::string digits = std::to_string(number);
  // Number, blank and gap together fill 5 columns, so descriptions line up for numbers of up to 4
  // digits: 7 gets a gap of 3, 1234 none.
  const int gap = std::max(0, 5 - (static_cast<int>(digits.size()) + 1));
  return "Scanning Directory " + digits + " " + std::string(static_cast<std::size_t>(gap), ' ') + "(" +
         std::string(description) + ")";
}

void WriteNewFilesLine(BufferedWriter& out, std::string_view line) {
  out.Write(line);
  out.Write("\r\n");
}

void ScanListingInParts(std::string_view path, std::string_view visit_key, bool graphics, unsigned parts,
                        BufferedWriter& out) {
  platform::File file;
  // A listing that cannot be opened adds nothing and is not reported to the caller.
  if (!file.Open(path, platform::File::Mode::Read)) return;
  const long long size = file.Size();
  if (size <= kSmallestListing) return;

  if (parts == 0) parts = ListingParts(size);
  if (parts > 1) {
    ScanListingParts(file, size, visit_key, graphics, parts, out);
    return;
  }
  // One filter follows the whole file. Finish must come after the last line, because an entry
  // still open there lacks its closing line.
  ListingFilter filter(visit_key, graphics, ListingOut(out));
  ForEachListingLine(file, size, 0, filter);
  filter.Finish();
}

void ScanListing(std::string_view path, std::string_view visit_key, bool graphics, BufferedWriter& out) {
  ScanListingInParts(path, visit_key, graphics, 0, out);
}

}  // namespace satchel
