// The line the BBS connected to the door's stdin and stdout (a pty or a
// socket): read from fd 0, write to fd 1.
#pragma once

#include "serial/descriptor_link.h"

namespace satchel::serial {

class StdioLink final : public DescriptorLink {
 public:
  StdioLink() : DescriptorLink(0, 1) {}
};

}  // namespace satchel::serial
