// Chooses the caller's line from its setting: "stdio", "fd:N" or a device.
#include <charconv>
#include <climits>
#include <cstdlib>

#include "serial/device_link.h"
#include "serial/fd_link.h"
#include "serial/no_link.h"
#include "serial/stdio_link.h"

namespace satchel::serial {

std::unique_ptr<Link> OpenLink(const std::string& spec) {
  if (spec.empty() || spec == "stdio") return std::make_unique<StdioLink>();
  if (spec.rfind("fd:", 0) == 0) {
    std::string_view digits = std::string_view(spec).substr(3);
    int fd = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || fd < 0)
      return std::make_unique<NoLink>();
    return std::make_unique<FdLink>(fd);
  }
  auto device = std::make_unique<DeviceLink>(spec);
  if (!device->opened()) return std::make_unique<NoLink>();
  return device;
}

std::unique_ptr<Link> OpenLinkFromEnvironment() {
  const char* spec = std::getenv("SATCHEL_LINK");
  return OpenLink(spec ? spec : "stdio");
}

}  // namespace satchel::serial
