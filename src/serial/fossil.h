// The door's use of the caller's line: port set-up and the carrier test.
#pragma once

#include "serial/link.h"

namespace satchel {

// Activate, purge, flow control, rate, DTR. False when the driver cannot
// be activated; nothing more is asked of it then.
bool PreparePort(serial::Link& link, long port_rate);
// True at once in local mode; otherwise up to five status readings.
bool CarrierPresent(serial::Link& link, bool local_mode);

}  // namespace satchel
