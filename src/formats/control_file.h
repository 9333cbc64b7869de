// CONTROL.DAT: the board, the caller and the list of conferences.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace satchel {

struct ControlFileConference {
  int number = 0;
  std::string_view name;  // the 25-character field as stored
};

// What the file tells a reader, in the order of its lines.
struct ControlFileValues {
  std::string_view BbsName, BbsCity, BbsPhone, SysopName, BbsId;
  platform::CalendarDate date;  // when the file is written
  platform::TimeOfDay time;
  std::string_view UserName;
  std::vector<ControlFileConference> conferences;  // the ScanList, in its order
  std::string_view WelcomeFile, NewsFile, GoodbyeFile;
};

// The whole file; every line ends with CR LF, the last one too.
std::string ControlFileText(const ControlFileValues& v);

}  // namespace satchel
