// A real serial port by its device path: raw 8N1 with RTS/CTS, DTR and
// carrier through the modem-control lines.
#pragma once

#include <string>

#include "serial/descriptor_link.h"

namespace satchel::serial {

class DeviceLink final : public DescriptorLink {
 public:
  explicit DeviceLink(const std::string& path) : DeviceLink(OpenSerialPort(path)) {}

  bool opened() const { return fd_ >= 0; }
  bool Activate() override { return opened() && DescriptorLink::Activate(); }
  bool CarrierDetect() override;
  void PurgeOutput() override;

  // Opens and configures the port; -1 when it cannot be opened or is not a
  // terminal.
  static int OpenSerialPort(const std::string& path);

 private:
  explicit DeviceLink(int fd) : DescriptorLink(fd, fd, true), fd_(fd) {}
  int fd_;
};

}  // namespace satchel::serial
