// New bulletins: the ones changed since the caller's last visit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace satchel {

inline constexpr std::size_t kMaxNewBulletins = 100;

struct NewBulletin {
  std::string path;
  int number = 0;  // position in BulletinList, from 1
};

// yymmddhhmm of a file's directory entry; "0000000000" when it is missing.
std::string BulletinStamp(const platform::FoundFile* file);
// Last-visit date yymmdd + hh + mm; empty for a first visit.
std::string VisitStamp(std::string_view date, std::string_view time);
// The bulletins of the list stamped after the visit, at most 100.
std::vector<NewBulletin> FindNewBulletins(const std::vector<std::string>& bulletin_list, std::string_view visit);

}  // namespace satchel
