// Chooses the caller's line from its setting: "stdio", "fd:N" or a device.
#include "serial/open_link.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "serial/device_link.h"
#include "serial/fd_link.h"
#include "serial/no_link.h"
#include "serial/stdio_link.h"

namespace satchel::serial {

namespace {

// Why a descriptor cannot carry the line; empty when it can.
std::string DescriptorProblem(int fd) {
  if (fcntl(fd, F_GETFL) >= 0) return {};
  return "descriptor " + std::to_string(fd) + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<Link> OpenLink(const std::string& spec, std::string* failure) {
  std::string problem;
  std::unique_ptr<Link> link;
  if (spec.empty() || spec == "stdio") {
    problem = DescriptorProblem(0);
    if (problem.empty()) problem = DescriptorProblem(1);
    link = std::make_unique<StdioLink>();
  } else if (spec.rfind("fd:", 0) == 0) {
    std::string_view digits = std::string_view(spec).substr(3);
    int fd = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || fd < 0) {
      problem = "not a descriptor number";
      link = std::make_unique<NoLink>();
    } else {
      problem = DescriptorProblem(fd);
      link = std::make_unique<FdLink>(fd);
    }
  } else {
    auto device = std::make_unique<DeviceLink>(spec);
    if (device->opened()) {
      link = std::move(device);
    } else {
      const int error = device->open_error();
      problem = error == ENOTTY ? "not a terminal" : std::strerror(error);
      link = std::make_unique<NoLink>();
    }
  }
  if (failure) {
    failure->clear();
    if (!problem.empty()) *failure = "SATCHEL_LINK=" + spec + ": the caller's line cannot be opened (" + problem + ")";
  }
  return link;
}

std::unique_ptr<Link> OpenLinkFromEnvironment(std::string* failure) {
  const char* spec = std::getenv("SATCHEL_LINK");
  return OpenLink(spec ? spec : "stdio", failure);
}

}  // namespace satchel::serial
