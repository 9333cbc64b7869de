// NEWFILES.DAT: the uploads listed in the file directories since the
// caller's last visit.
#pragma once

#include <string>
#include <string_view>

#include "formats/buffered_writer.h"
#include "platform/clock.h"

namespace satchel {

// yymm-dd of a last-visit date yymmdd ("-" for a first visit).
std::string VisitDateKey(std::string_view date);
// The eight header lines, CR LF each: the board's name centred, today's
// date and the last visit's (yymmdd).
std::string NewFilesHeader(std::string_view bbs_name, const platform::CalendarDate& today,
                           std::string_view last_visit_date);
// "Scanning Directory 1    (description)".
std::string DirectoryHeading(int number, std::string_view description);
// A line of the file, its CR LF added.
void WriteNewFilesLine(BufferedWriter& out, std::string_view line);

// Copies the entries of one listing dated on or after visit_key (with their
// continuation lines) to out. A missing listing adds nothing.
void ScanListing(std::string_view path, std::string_view visit_key, bool graphics,
                 BufferedWriter& out);
// The same read in `parts` parts side by side (0: as many as the listing's
// size and the machine call for); the result does not depend on parts.
void ScanListingInParts(std::string_view path, std::string_view visit_key, bool graphics, unsigned parts,
                        BufferedWriter& out);

}  // namespace satchel
