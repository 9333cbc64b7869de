// Start-up: the door configuration file, the door information file, the
// status lines and banner, the host's data and the new bulletins.
#include "session/startup.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "formats/door_config_file.h"
#include "formats/door_user_file.h"
#include "formats/reply_fingerprints.h"
#include "host/new_bulletins.h"
#include "platform/files.h"
#include "session/door_info.h"
#include "session/load_host_data.h"
#include "session/session_clock.h"
#include "session/status_lines.h"
#include "session/work_directory.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// An unset variable and an empty one both give "", which the settings below take as "use the
// default".
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A setting's value written in decimal digits only, at most max_digits of
// them; nullopt for anything else.
std::optional<long long> DigitsValue(std::string_view text, std::size_t max_digits) {
  // The digits-only test refuses signs and blanks, so no negative value gets through. The length
  // test must come before the conversion: the longest limit used here, 18 digits, stays below the
  // largest long long, about 9.2 * 10^18.
  if (text.empty() || text.size() > max_digits || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

long long UnpackLimitSetting() {
  const std::string text = Environment("SATCHEL_UNPACK_LIMIT");
  if (text.empty()) return kDefaultUnpackLimit;
  const std::optional<long long> value = DigitsValue(text, 18);
  // Zero passes DigitsValue and has to be refused here.
  if (!value || *value <= 0)
    throw StartupError{"SATCHEL_UNPACK_LIMIT is \"" + text + "\": it must be a number of bytes, such as " +
                       std::to_string(kDefaultUnpackLimit)};
  return *value;
}

int FingerprintDaysSetting() {
  const std::string text = Environment("SATCHEL_FINGERPRINT_DAYS");
  if (text.empty()) return kDefaultFingerprintDays;
  const std::optional<long long> value = DigitsValue(text, 5);
  // Zero is let through, unlike in the unpack limit, because it means that no fingerprints are
  // kept.
  if (!value || *value > kMaxFingerprintDays)
    throw StartupError{"SATCHEL_FINGERPRINT_DAYS is \"" + text + "\": it must be a number of days from 0 (keep none) to " +
                       std::to_string(kMaxFingerprintDays) + ", such as " + std::to_string(kDefaultFingerprintDays)};
  return static_cast<int>(*value);
}

long long ClockOffsetSetting() {
  const std::string text = Environment("SATCHEL_CLOCK_START");
  if (text.empty()) return 0;
  const std::optional<long long> offset = platform::OffsetToStartAt(text);
  if (!offset) throw StartupError{"SATCHEL_CLOCK_START is \"" + text + "\": it must be a time hh:mm:ss, such as 10:00:50"};
  return *offset;
}

// The floor of 9 keeps the warning in ReadLine alive: it is due at timeout * 40 / 180 seconds
// left, which is 2 for a timeout of 9 but 0 for one of 4, and at 0 it would never be shown.
int KeyboardTimeoutSetting() {
  const std::string text = Environment("SATCHEL_KEYBOARD_TIMEOUT");
  if (text.empty()) return 180;
  const std::optional<long long> value = DigitsValue(text, 3);
  if (!value || *value < 9 || *value > 180)
    throw StartupError{"SATCHEL_KEYBOARD_TIMEOUT is \"" + text + "\": it must be a number of seconds from 9 to 180"};
  return static_cast<int>(*value);
}

// Takes what stands before the first space: "A.CFG /X" gives "A.CFG". Without a space find returns
// npos and substr takes the whole line; a leading space gives an empty path, which StartUp
// refuses.
std::string ConfigPathFromCommandLine(std::string_view command_line) {
  std::size_t space = command_line.find(' ');
  return std::string(command_line.substr(0, space));
}

// Both lines are centred on 80 columns: (80 - 13) / 2 = 33 blanks before the spaced name, (80 - 7)
// / 2 = 36 before the version.
void ShowBanner(Session& s) {
  PrintLine(s, TextColour::Green, std::string(kCrLf) + std::string(33, ' ') + "S a t c h e l");
  PrintLine(s, TextColour::Red, std::string(36, ' ') + s.run.ProgramVersion + kLf);
  PrintText(s, TextColour::Red, "Initializing...");
}

// Needs the host's bulletin list and the caller's last visit in place, so StartUp calls it after
// LoadHostData.
void CheckNewBulletins(Session& s) {
  s.packet.NewBulletinList =
      FindNewBulletins(s.host.BulletinList, VisitStamp(s.caller.LastVisitDate, s.caller.LastVisitTime));
}

// The order matters: the environment settings are checked before anything is shown or the
// configuration is read, so a malformed one stops the run with a StartupError while the screens
// are still untouched.
void StartUp(Session& s, std::string_view command_line) {
  RunState& run = s.run;
  run.TodayStamp = DateStamp(s.clock.Today());
  run.ComSpec = Environment("COMSPEC");
  run.DszLogPath = Environment("DSZLOG");
  s.reply.UnpackLimit = UnpackLimitSetting();
  ClockOffsetSetting();  // main set the clock; a malformed value stops here
  s.time.KeyboardTimeout = KeyboardTimeoutSetting();
  s.reply.FingerprintDays = FingerprintDaysSetting();
  run.HomeDirectory = platform::CurrentDirectoryAsDos();
  // UpdateMinutes counts from this time, so the rest of start-up is charged to the caller's
  // minutes.
  s.time.DoorStartTime = platform::FormatClock(s.clock.Now());
  s.caller.PageLength = 23;
  s.caller.MessagesToday = 100;
  run.MaxMessages = 3000;
  run.ConfigPath = ConfigPathFromCommandLine(command_line);
  s.term.LocalMode = false;

  if (run.ConfigPath.empty()) throw StartupError{"no door configuration file named on the command line"};
  s.config = ReadDoorConfigFile(run.ConfigPath);
  if (s.config.TaglineText.size() > kTaglineWidth) s.config.TaglineText.resize(kTaglineWidth);
  run.DoorUserFilePath = InDirectory(s.config.NodeDirectory, "USERS.SYS");

  // Must precede the names built from it: an id of "mybbs" gives MYBBS.QWK and MYBBS.REP.
  s.config.BbsId = UpperAscii(s.config.BbsId);
  run.PacketName = s.config.BbsId + ".QWK";
  run.ReplyName = s.config.BbsId + ".REP";
  run.PacketPath = InDirectory(s.config.WorkDirectory, run.PacketName);
  run.ReplyPath = InDirectory(s.config.WorkDirectory, run.ReplyName);

  ReadDoorInfo(s);
  // LocalMode was set to false above, so the test makes sense only after ReadDoorInfo.
  if (s.term.LocalMode) run.MaxMessages = kLocalMaxMessages;

  ShowStatusLine(s);
  ShowBanner(s);
  // Taken once the banner is up: at second 100 it gives 101, and the check at the end waits one
  // more second if the clock then reads 101 or less, none if it reads 102.
  s.time.ReadySecond = ReadySecond(s);

  LoadHostData(s);
  // Before anything is built or received there: the host's files must be
  // known to tell whether the directory holds any of them.
  TakeWorkDirectory(s);
  if (s.caller.ReceiveBulletins.on) {
    PrintText(s, TextColour::Green, std::string(kCrLf) + "Checking for new Bulletins...");
    CheckNewBulletins(s);
  }
  // The clock reads whole seconds: the ready second itself may come a
  // moment after the banner, so it still counts as too early.
  if (SecondsNow(s) <= s.time.ReadySecond) s.clock.WaitSeconds(1);
  PrintLine(s, " ");
}

}  // namespace satchel
