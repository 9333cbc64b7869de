// Placeholder until the configuration menu lands.
#include "terminal/config_menu.h"

namespace satchel {

void ConfigurationMenu(Session&) {}
void ShowItemNumber(Session&, std::string_view) {}
void SelectProtocol(Session&) {}

}  // namespace satchel
