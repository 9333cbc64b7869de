// CONTROL.DAT, written once per packet before the scan.
#include "formats/control_file.h"

#include <cstdio>

#include "common/bytes.h"

namespace satchel {

namespace {

constexpr std::size_t kNameField = 25;

// The year takes four digits and the rest two: 7 March 2026 at 09:05:02 gives
// "03-07-2026,09:05:02".
std::string DateLine(const platform::CalendarDate& d, const platform::TimeOfDay& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d,%02d:%02d:%02d", d.month, d.day, d.year, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

// An empty value still gets its CR LF, so the lines after it keep their positions.
std::string ControlFileText(const ControlFileValues& v) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  line(v.BbsName);
  line(v.BbsCity);
  line(v.BbsPhone);
  line(std::string(v.SysopName) + ", Sysop");
  line("00001," + std::string(v.BbsId));
  line(DateLine(v.date, v.time));
  line(PadField(v.UserName, kNameField));
  line(" ");
  line("0");
  line("0");
  // One less than the number of conferences: three give "2". The cast to a signed type comes
  // before the subtraction, so an empty list gives "-1" instead of wrapping round.
  line(std::to_string(static_cast<long long>(v.conferences.size()) - 1));
  for (const ControlFileConference& c : v.conferences) {
    line(std::to_string(c.number));
    line(PadField(c.name, kNameField));
  }
  line(v.WelcomeFile);
  line(v.NewsFile);
  line(v.GoodbyeFile);
  return out;
}

}  // namespace satchel
