// DOOR.ID: tells an offline reader which door made the packet and which
// control messages it takes in a reply packet.
#pragma once

#include <string>
#include <string_view>

namespace satchel {

// The To of a reply that is a command for the door rather than a message.
inline constexpr char kControlName[] = "SATCHEL";

// The whole file, CR LF lines of KEY = value. Readers take the first three
// lines by position, so their order is fixed. system names the host.
std::string DoorIdText(std::string_view system);

}  // namespace satchel
