// New bulletins since the last visit, by the dates of their files.
#include "host/new_bulletins.h"

#include <cstdio>

namespace satchel {

std::string BulletinStamp(const platform::FoundFile* file) {
  if (file == nullptr) return "0000000000";
  char text[16];
  // Adding 100 before the second remainder keeps a negative year at two digits: -1 gives 99.
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", ((file->year % 100) + 100) % 100,
                file->month % 100, file->day % 100, file->hour % 100, file->minute % 100);
  return text;
}

// Takes the first and last two characters of the time, skipping the separator: "240315" and
// "14:05" give "2403151405".
std::string VisitStamp(std::string_view date, std::string_view time) {
  std::string stamp(date);
  stamp += time.substr(0, 2);
  if (time.size() >= 2) stamp += time.substr(time.size() - 2);
  return stamp;
}

std::vector<NewBulletin> FindNewBulletins(const std::vector<std::string>& list, std::string_view visit) {
  std::vector<NewBulletin> found_new;
  for (std::size_t i = 0; i < list.size() && found_new.size() < kMaxNewBulletins; ++i) {
    const auto found = platform::FindFirst(list[i]);
    // Both stamps run from year to minute at fixed width, so comparing text compares times; a file
    // stamped in the visit's own minute is not new.
    if (BulletinStamp(found ? &*found : nullptr) > visit) found_new.push_back({list[i], static_cast<int>(i) + 1});
  }
  return found_new;
}

}  // namespace satchel
