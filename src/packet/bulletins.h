// New bulletins: the ones changed since the caller's last visit, found at
// start-up and copied into the packet as BLT-0.n.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "session/session.h"

namespace satchel {

inline constexpr std::size_t kMaxNewBulletins = 100;

// yymmddhhmm of a file's directory entry; "0000000000" when it is missing.
std::string BulletinStamp(const platform::FoundFile* file);
// Last-visit date yymmdd + hh + mm; empty for a first visit.
std::string VisitStamp(std::string_view date, std::string_view time);

// Fills NewBulletinList from BulletinList.
void CheckNewBulletins(Session& s);
// Copies every new bulletin into WorkDirectory as BLT-0.<number>.
void CopyNewBulletins(Session& s);

}  // namespace satchel
