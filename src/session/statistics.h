// The W command: the caller's door statistics.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace satchel {

// "mm/dd/yy at hh:mm am|pm" of the stored visit; a caller who has none
// gets the door's own birthday, 07/29/91 at 12:00 pm.
std::string LastVisitText(std::string_view date, std::string_view time);
void ShowStatistics(Session& s);

}  // namespace satchel
