// NEWFILES.DAT: the uploads listed in the file directories since the
// caller's last visit.
#pragma once

#include <string>
#include <string_view>

#include "packet/buffered_writer.h"
#include "session/session.h"

namespace satchel {

// Listings are read in blocks of this size: a listing of 100 MB is read
// in a few hundred system calls.
inline constexpr std::size_t kListingBlock = 256 * 1024;
// A listing line longer than this is cut; the rest of it is dropped.
inline constexpr std::size_t kMaxListingLine = 4096;

// yymm-dd of a last-visit date yymmdd ("-" for a first visit).
std::string VisitDateKey(std::string_view date);
// The eight header lines, CR LF each.
std::string NewFilesHeader(Session& s);
// "Scanning Directory 1    (description)".
std::string DirectoryHeading(int number, std::string_view description);

// Copies the entries of one listing dated on or after visit_key (with their
// continuation lines) to out. A missing listing adds nothing.
void ScanListing(std::string_view path, std::string_view visit_key, bool graphics,
                 BufferedWriter& out);
// The same read in `parts` parts side by side (0: as many as the listing's
// size and the machine call for); the result does not depend on parts.
void ScanListingInParts(std::string_view path, std::string_view visit_key, bool graphics, unsigned parts,
                        BufferedWriter& out);

// Writes the header and the scans of the directories into out.
void NewFilesScan(Session& s, BufferedWriter& out);

}  // namespace satchel
