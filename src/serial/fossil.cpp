// Port set-up and the carrier test over the caller's line, in the order the
// FOSSIL driver was once programmed.
#include "serial/fossil.h"
#include "serial/signals.h"

#include <array>

namespace satchel {

namespace {

// The rates the driver's rate call has a code for; others skip the call.
constexpr std::array<long, 8> kDriverRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr int kCarrierReadings = 5;

bool DriverRate(long bps) {
  for (long rate : kDriverRates) {
    if (rate == bps) return true;
  }
  return false;
}

}  // namespace

bool PreparePort(serial::Link& link, long port_rate) {
  if (!link.Activate()) return false;
  link.PurgeOutput();
  // F4h then F2h: both leave RTS/CTS handshaking on.
  link.SetFlowControl(true);
  link.SetFlowControl(true);
  if (DriverRate(port_rate)) link.SetRate(port_rate);
  link.SetDtr(true);
  return true;
}

bool CarrierPresent(serial::Link& link, bool local_mode) {
  // SIGHUP/SIGTERM end a local session too, where there is no line to lose.
  if (local_mode) return !serial::HangupSignalled();
  for (int i = 0; i < kCarrierReadings; ++i) {
    if (link.CarrierDetect()) return true;
  }
  return false;
}

}  // namespace satchel
