// The new bulletins' copies in the packet.
#include "packet/bulletins.h"

#include "packet/packet_files.h"
#include "session/child_programs.h"

namespace satchel {

void CopyNewBulletins(Session& s) {
  for (const NewBulletin& b : s.packet.NewBulletinList) {
    const std::string target = InWorkDirectory(s, "BLT-0." + std::to_string(b.number));
    RunChild(s, "COPY " + b.path + " " + target + " >NUL");
  }
}

}  // namespace satchel
