// CONTROL.DAT, written once per packet before the scan.
#include "packet/control_file.h"

#include <cstdio>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "packet/packet_files.h"

namespace satchel {

namespace {

// Builds the control file in memory as lines in a fixed order, then writes it in one go: board,
// packet date, caller, conference list, screen file names. Readers find values by line position,
// so an empty value still takes its line.
constexpr std::size_t kNameField = 25;

std::string DateLine(platform::Clock& clock) {
  const platform::CalendarDate d = clock.Today();
  const platform::TimeOfDay t = clock.Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d,%02d:%02d:%02d", d.month, d.day, d.year, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

std::string ControlFileText(Session& s) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  const DoorConfig& c = s.config;
  line(c.BbsName);
  line(c.BbsCity);
  line(c.BbsPhone);
  line(c.SysopName + ", Sysop");
  line("00001," + c.BbsId);
  line(DateLine(s.clock));
  line(PadField(s.caller.UserName, kNameField));
  line(" ");
  line("0");
  line("0");
  // The count less one: three conferences give 2. The signed cast comes before the subtraction, so
  // an empty list gives -1 and not a huge number.
  line(std::to_string(static_cast<long long>(s.host.ScanList.size()) - 1));
  for (int conference : s.host.ScanList) {
    line(std::to_string(conference));
    const ConferenceEntry* entry = ConferenceAt(s.host, conference);
    // A conference without a table entry keeps its name line, or the number and name pairs after
    // it would shift.
    line(PadField(entry != nullptr ? entry->ConfName : std::string(), kNameField));
  }
  line(c.WelcomeFile);
  line(c.NewsFile);
  line(c.GoodbyeFile);
  return out;
}

bool WriteControlFile(Session& s) {
  return platform::WriteWholeFile(InWorkDirectory(s, kControlFileName), ControlFileText(s));
}

}  // namespace satchel
