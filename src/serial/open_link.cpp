// Chooses the caller's line from its setting: "stdio", "fd:N" or a device.
#include "serial/open_link.h"

#include <fcntl.h>
#include <sys/stat.h>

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

// Shared by OpenLink and LinkSettingProblem, so that the check and the real opening word this
// fault alike.
constexpr char kNotADescriptor[] = "not a descriptor number";

// N of "fd:N"; -1 when it is not a descriptor number.
int DescriptorOf(std::string_view spec) {
  // Both callers have matched the "fd:" prefix first; substr would throw on a spec shorter than
  // three characters.
  std::string_view digits = spec.substr(3);
  int fd = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  // from_chars stops at the first character that is no digit, so "fd:3x" is caught by the end
  // test, "fd:" by the empty test, an overflowing number by ec and "fd:-1" by the sign.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || fd < 0) return -1;
  return fd;
}

std::string Failure(const std::string& spec, const std::string& problem) {
  return "SATCHEL_LINK=" + spec + ": the caller's line cannot be opened (" + problem + ")";
}

// Why a descriptor cannot carry the line; empty when it can.
std::string DescriptorProblem(int fd) {
  // F_GETFL only queries the descriptor, so the probe changes nothing about a line that may
  // already be in use.
  if (fcntl(fd, F_GETFL) >= 0) return {};
  return "descriptor " + std::to_string(fd) + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<Link> OpenLink(const std::string& spec, std::string* failure) {
  std::string problem;
  std::unique_ptr<Link> link;
  if (spec.empty() || spec == "stdio") {
    problem = DescriptorProblem(0);
    // Input and output are separate descriptors here; the first one with a problem is the one
    // reported.
    if (problem.empty()) problem = DescriptorProblem(1);
    link = std::make_unique<StdioLink>();
  } else if (spec.rfind("fd:", 0) == 0) {
    const int fd = DescriptorOf(spec);
    if (fd < 0) {
      problem = kNotADescriptor;
      link = std::make_unique<NoLink>();
    } else {
      problem = DescriptorProblem(fd);
      link = std::make_unique<FdLink>(fd);
    }
  } else {
    auto device = std::make_unique<DeviceLink>(spec);
    // Constructing the DeviceLink already tried to open the path. Ownership passes to link only on
    // success; otherwise the object goes at the end of this branch, after its error has been read.
    if (device->opened()) {
      link = std::move(device);
    } else {
      const int error = device->open_error();
      problem = error == ENOTTY ? "not a terminal" : std::strerror(error);
      link = std::make_unique<NoLink>();
    }
  }
  if (failure) {
    // Cleared first, so that text from an earlier call does not look like a failure of this one.
    failure->clear();
    if (!problem.empty()) *failure = Failure(spec, problem);
  }
  return link;
}

std::string LinkSettingProblem() {
  const char* env = std::getenv("SATCHEL_LINK");
  // Unset and set-but-empty both mean stdio, as they do in OpenLink.
  const std::string spec = env ? env : "stdio";
  if (spec.empty() || spec == "stdio") return {};
  if (spec.rfind("fd:", 0) == 0) return DescriptorOf(spec) < 0 ? Failure(spec, kNotADescriptor) : std::string();
  struct stat st {};
  if (::stat(spec.c_str(), &st) != 0) return Failure(spec, std::strerror(errno));
  // Passes any character device, so an empty result does not prove that the path is a terminal.
  if (!S_ISCHR(st.st_mode)) return Failure(spec, "not a terminal");
  return {};
}

std::unique_ptr<Link> OpenLinkFromEnvironment(std::string* failure) {
  const char* spec = std::getenv("SATCHEL_LINK");
  return OpenLink(spec ? spec : "stdio", failure);
}

}  // namespace satchel::serial
