// A real serial port by its device path.
#include "serial/device_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "serial/terminal_settings.h"
#include "serial/signals.h"

namespace satchel::serial {

DeviceLink::OpenedPort DeviceLink::OpenSerialPort(const std::string& path) {
  auto failed = [](int fd) {
    const int error = errno;
    if (fd >= 0) close(fd);
    return OpenedPort{-1, error};
  };
  // Non-blocking so that the open does not wait for a carrier.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(fd);
  termios t{};
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) return failed(fd);
  MakeRaw(t);
  // CLOCAL: carrier is read through the modem lines, not by the kernel.
  // No HUPCL: returning the caller to the BBS must not drop the call when
  // the door closes the port; hang-up is an explicit DTR drop.
  t.c_cflag |= CRTSCTS | CLOCAL;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return failed(fd);
  // The transfer programs get this descriptor and expect blocking I/O; the
  // line switches to non-blocking per operation.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return OpenedPort{fd, 0};
}

void DeviceLink::PurgeOutput() {
  if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
}

bool DeviceLink::CarrierDetect() {
  if (HangupSignalled() || !opened()) return false;
  if (!modem_control()) return DescriptorLink::CarrierDetect();
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return false;
  return (bits & TIOCM_CAR) != 0;
}

}  // namespace satchel::serial
