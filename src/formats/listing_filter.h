// The new-files filter: follows a listing line by line and copies the
// entries dated on or after the caller's visit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/buffered_writer.h"
#include "formats/listing_lines.h"

namespace satchel {

// Where the filter's lines go: the packet file, or memory while a part of
// the listing is scanned beside the others.
class ListingOut {
 public:
  explicit ListingOut(BufferedWriter& file) : file_(&file) {}
  explicit ListingOut(std::string& memory) : memory_(&memory) {}

  void Line(std::string_view line) {
    if (file_ != nullptr) {
      file_->Write(line);
      file_->Write("\r\n");
    } else {
      memory_->append(line);
      memory_->append("\r\n");
    }
  }
  // Bytes held in memory; 0 for the file.
  std::size_t held() const { return memory_ != nullptr ? memory_->size() : 0; }

 private:
  BufferedWriter* file_ = nullptr;
  std::string* memory_ = nullptr;
};

// Follows the listing line by line: an entry dated on or after the visit is
// copied with its continuation lines and a closing line of one space.
class ListingFilter {
 public:
  // first_line: the listing's first line comes first, and is passed over.
  ListingFilter(std::string_view visit_key, bool graphics, ListingOut out, bool first_line = true)
      : visit_key_(visit_key), graphics_(graphics), out_(out), first_line_(first_line) {
    // yy of the visit; a shorter key counts its missing characters as zero.
    for (std::size_t i = 0; i < 2; ++i)
      visit_year_ = visit_year_ << 8 | (i < visit_key.size() ? static_cast<unsigned char>(visit_key[i]) : 0u);
  }

  void Line(std::string_view line) {
    Follow(line);
    gate_ = in_entry_ ? 0 : visit_year_;
  }
  void Line(std::string_view line, long long) { Line(line); }

  // The same for a line of the read block, with at least kListingReadAhead
  // bytes readable from its start. An entry's date key starts with its year
  // (columns 30-31): outside an entry, a line whose bytes there come before
  // the visit's year is no entry from the visit on. That is most lines, and
  // they cost one comparison.
  void BlockLine(const char* p, std::size_t length, long long) {
    if (ListingYear(p) < gate_) return;
    Line(ListingLineText(p, length));
  }

  // Lines whose year bytes are below this are passed over by BlockLine.
  unsigned gate() const { return gate_; }
  // Output in memory is moved to the file from here on.
  void Redirect(ListingOut out) { out_ = out; }
  std::size_t held() const { return out_.held(); }
  bool done() const { return false; }

  void Finish() {
    if (in_entry_) out_.Line(" ");
    in_entry_ = false;
  }

 private:
  void Follow(std::string_view line) {
    if (in_entry_) {
      if (!line.empty() && line[0] == ' ') {
        Continuation(line);
        return;
      }
      out_.Line(" ");
      in_entry_ = false;
    }
    if (first_line_) {
      first_line_ = false;
      return;
    }
    if (line.size() <= kListingAfterDate || line[kListingSecondDash] != '-' || line[kListingAfterDate] != ' ') return;
    if (DateKeyBefore(line)) return;
    out_.Line(line);
    in_entry_ = true;
  }

  // The entry's date key (yymm-dd from columns 30-31 and 24-28) compared
  // with the visit's as text, without building it.
  bool DateKeyBefore(std::string_view line) const {
    const char key[] = {line[kListingSecondDash + 1], line[kListingSecondDash + 2], line[kListingDateColumn],
                        line[kListingDateColumn + 1], line[kListingDateColumn + 2], line[kListingDateColumn + 3],
                        line[kListingDateColumn + 4]};
    const std::size_t n = std::min(sizeof key, visit_key_.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (key[i] != visit_key_[i])
        return static_cast<unsigned char>(key[i]) < static_cast<unsigned char>(visit_key_[i]);
    }
    return sizeof key < visit_key_.size();
  }

  void Continuation(std::string_view line) {
    if (graphics_) {
      out_.Line(line);
      return;
    }
    std::string copy(line);
    std::size_t bar = copy.find('|');
    if (bar != std::string::npos) copy[bar] = ' ';
    out_.Line(copy);
  }

  std::string visit_key_;
  bool graphics_;
  ListingOut out_;
  bool first_line_;
  bool in_entry_ = false;
  unsigned visit_year_ = 0;
  unsigned gate_ = 0;  // lines whose year bytes are below this are passed over; the first line never
};

}  // namespace satchel
