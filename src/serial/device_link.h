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
  // The errno of a failed open.
  int open_error() const { return open_error_; }
  bool Activate() override { return opened() && DescriptorLink::Activate(); }
  bool CarrierDetect() override;
  void PurgeOutput() override;

  // Opens and configures the port: fd -1 when it cannot be opened or is
  // not a terminal, with the reason's errno.
  struct OpenedPort {
    int fd = -1;
    int error = 0;
  };
  static OpenedPort OpenSerialPort(const std::string& path);

 private:
  explicit DeviceLink(OpenedPort port) : DescriptorLink(port.fd, port.fd, true), fd_(port.fd), open_error_(port.error) {}
  int fd_;
  int open_error_;
};

}  // namespace satchel::serial
