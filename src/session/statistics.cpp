// The W command: times in the door, the last visit, the archiver, the
// packet counts and the message limits.
#include "session/statistics.h"

#include <cctype>
#include <string>

#include "terminal/output.h"

namespace satchel {

namespace {

// Stored as year, month, day; LastVisitText puts the parts in display order.
constexpr char kNoVisitDate[] = "910729";
constexpr char kNoVisitTime[] = "12:00";

// The value of the leading number of a text, as BASIC's VAL reads it:
// "13:45" is 13, "" is 0.
long LeadingValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // Either sign is stepped over, but only '-' sets negative, so "+5" is 5 and "-5" is -5.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value at 1000000009 or less, which fits even a 32-bit long. The callers
    // only compare the result with small numbers, so the lost digits do not matter.
    if (value > 100000000) break;
  }
  return negative ? -value : value;
}

// substr throws when pos lies beyond the end, so a date that is too short gives empty parts
// instead.
std::string Part(std::string_view text, std::size_t pos, std::size_t len) {
  return pos < text.size() ? std::string(text.substr(pos, len)) : std::string();
}

// Labels of the numeric rows end at the colon, since PrintedNumber brings its own leading space;
// the text rows carry the space in the label.
void StatisticsRow(Session& s, std::string_view label, std::string_view value) {
  PrintText(s, TextColour::Green, label);
  PrintLine(s, TextColour::Yellow, value);
}

}  // namespace

std::string LastVisitText(std::string_view date, std::string_view time) {
  // Date and time fall back separately, each on its own leading number.
  std::string t = LeadingValue(time) <= 0 ? std::string(kNoVisitTime) : std::string(time);
  std::string d = LeadingValue(date) < 1 ? std::string(kNoVisitDate) : std::string(date);
  // The hour is not converted: 13:45 shows as 13:45 pm.
  const char* half = LeadingValue(t) > 11 ? " pm" : " am";
  // "940315" and "09:20" give "03/15/94 at 09:20 am": positions 2 and 4 hold month and day,
  // position 0 the year.
  return Part(d, 2, 2) + "/" + Part(d, 4, 2) + "/" + Part(d, 0, 2) + " at " + t + half;
}

void ShowStatistics(Session& s) {
  PrintLine(s, TextColour::White,
            std::string(kCrLf) + kCrLf + s.caller.FirstName + ",  here are your Satchel Door Statistics" + kCrLf);
  // ChosenArchiver can return null; the archive row then shows its label with nothing after it.
  const Archiver* chosen = ChosenArchiver(s.config, s.caller.ArchiverChoice);
  const std::string archiver = chosen != nullptr ? chosen->name : std::string();

  StatisticsRow(s, "Times entered Satchel  :", PrintedNumber(s.caller.TimesEntered));
  StatisticsRow(s, "Last Date/Time in Door : ", LastVisitText(s.caller.LastVisitDate, s.caller.LastVisitTime));
  StatisticsRow(s, "Archive format to use  : ", archiver);
  StatisticsRow(s, "Packets you Downloaded :", PrintedNumber(s.caller.PacketsDownloaded));
  StatisticsRow(s, "Packets you Uploaded   :", PrintedNumber(s.caller.PacketsUploaded));
  StatisticsRow(s, "Msgs Downloaded Today  :", PrintedNumber(s.caller.MessagesToday));
  StatisticsRow(s, "Maximum Msgs per Day   :", PrintedNumber(s.run.MaxMessages));
}

}  // namespace satchel
