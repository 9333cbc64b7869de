// A line on one inherited descriptor (a socket or a tty), used both ways.
#pragma once

#include "serial/descriptor_link.h"

namespace satchel::serial {

class FdLink final : public DescriptorLink {
 public:
  explicit FdLink(int fd) : DescriptorLink(fd, fd) {}
};

}  // namespace satchel::serial
