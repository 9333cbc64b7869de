// DOOR.ID, written into every packet.
#include "formats/door_id.h"

namespace satchel {

std::string DoorIdText(std::string_view system) {
  std::string out;
  auto line = [&out](std::string_view key, std::string_view value) {
    out.append(key).append(" = ").append(value).append("\r\n");
  };
  line("DOOR", "Satchel");
  line("VERSION", "1.0");
  line("SYSTEM", system);
  line("CONTROLNAME", kControlName);
  // Only the commands the import carries out.
  line("CONTROLTYPE", "ADD");
  line("CONTROLTYPE", "DROP");
  line("CONTROLTYPE", "RESET");
  line("MIXEDCASE", "YES");
  return out;
}

}  // namespace satchel
