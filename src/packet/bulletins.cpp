// New bulletins since the last visit, and their copies in the packet.
#include "packet/bulletins.h"

#include <cstdio>

#include "packet/packet_files.h"
#include "session/child_programs.h"

namespace satchel {

std::string BulletinStamp(const platform::FoundFile* file) {
  if (file == nullptr) return "0000000000";
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", ((file->year % 100) + 100) % 100,
                file->month % 100, file->day % 100, file->hour % 100, file->minute % 100);
  return text;
}

std::string VisitStamp(std::string_view date, std::string_view time) {
  std::string stamp(date);
  stamp += time.substr(0, 2);
  if (time.size() >= 2) stamp += time.substr(time.size() - 2);
  return stamp;
}

void CheckNewBulletins(Session& s) {
  PacketState& p = s.packet;
  p.NewBulletinList.clear();
  const auto& list = s.host.BulletinList;
  if (list.empty()) return;
  const std::string visit = VisitStamp(s.caller.LastVisitDate, s.caller.LastVisitTime);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto found = platform::FindFirst(list[i]);
    const std::string stamp = BulletinStamp(found ? &*found : nullptr);
    if (stamp > visit && p.NewBulletinList.size() < kMaxNewBulletins) {
      p.NewBulletinList.push_back({list[i], static_cast<int>(i) + 1});
    }
  }
}

void CopyNewBulletins(Session& s) {
  for (const NewBulletin& b : s.packet.NewBulletinList) {
    const std::string target = InWorkDirectory(s, "BLT-0." + std::to_string(b.number));
    RunChild(s, "COPY " + b.path + " " + target + " >NUL");
  }
}

}  // namespace satchel
