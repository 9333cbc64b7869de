// Start-up: the door's settings, the caller's session, the banner and the
// host's data, in the order the host expects them read.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "session/session.h"

namespace satchel {

// The first word of the command line (all of it when it has no space), as
// given: messages name it so, and it is found case-insensitively when opened.
std::string ConfigPathFromCommandLine(std::string_view command_line);
// SATCHEL_UNPACK_LIMIT: the bytes a reply packet may unpack to, the
// default when unset. Throws StartupError when it is not a positive number.
long long UnpackLimitSetting();
// SATCHEL_CLOCK_START ("hh:mm:ss", for tests): the seconds the door's clock
// is set ahead so that it starts at that time, 0 when unset. Throws
// StartupError when it is not such a time.
long long ClockOffsetSetting();
// SATCHEL_KEYBOARD_TIMEOUT (for tests): the keyboard timeout in seconds,
// 180 when unset; its warning and the time after a shell keep their share.
// Throws StartupError when it is not a number of seconds from 9 to 180.
int KeyboardTimeoutSetting();
// SATCHEL_FINGERPRINT_DAYS: how many days a stored reply's fingerprint is
// kept, 0 for none; the default when unset. Throws StartupError for
// anything but a number of days up to kMaxFingerprintDays.
inline constexpr int kMaxFingerprintDays = 3650;
int FingerprintDaysSetting();
void ShowBanner(Session& s);
// Fills NewBulletinList from BulletinList and the caller's last visit.
void CheckNewBulletins(Session& s);
// Throws StartupError when a file the door needs is missing or malformed.
void StartUp(Session& s, std::string_view command_line);

}  // namespace satchel
