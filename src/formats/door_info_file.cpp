// PCBOARD.SYS: record 1 of 130 bytes read at start-up and kept for the exit
// writes; the host reads the file back when the door ends.
#include "formats/door_info_file.h"

#include <array>
#include <string>

#include "common/bytes.h"
#include "common/startup_error.h"
#include "platform/files.h"

namespace satchel {

namespace {

// 0-based offsets of the fields the door uses.
constexpr std::size_t kPageBell = 4;       // "-1" = on
constexpr std::size_t kGraphics = 11;      // "Y" = colour
constexpr std::size_t kPortRate = 13;      // 5 characters, the DTE speed
constexpr std::size_t kConnectSpeed = 18;  // 5 characters, "Local" or the rate
constexpr std::size_t kUserRecordNumber = 23;
constexpr std::size_t kFirstName = 25;     // 15 characters
constexpr std::size_t kLogonMinute = 52;
constexpr std::size_t kMinutesBefore = 54;
constexpr std::size_t kLogonTime = 56;     // "hh:mm"
constexpr std::size_t kCreditMinutes = 78;
constexpr std::size_t kUserName = 84;      // 25 characters
constexpr std::size_t kMinutesAllowed = 109;
constexpr std::size_t kPortDigit = 125;
constexpr std::size_t kAnsi = 128;
// The logoff form keeps this much of the record and pads it with blanks.
constexpr std::size_t kLogoffKept = 9;

constexpr std::array<std::int16_t, 6> kLimitedRates = {300, 1200, 2400, 4800, 9600, 14400};

// The numeric value of a text as BASIC's VAL gives it for a plain decimal:
// leading blanks skipped, the digits up to the first other character.
long LeadingValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int16_t> RateLimitFor(const DoorConfig& config, long connect_rate) {
  const auto rate = static_cast<std::int16_t>(connect_rate);
  for (std::size_t i = 0; i < kLimitedRates.size(); ++i) {
    if (rate != kLimitedRates[i]) continue;
    if (i >= config.RateLimitTable.size()) return std::nullopt;
    return static_cast<std::int16_t>(LeadingValue(config.RateLimitTable[i]));
  }
  return std::nullopt;
}

Bytes ReadDoorInfoRecord(const std::string& path) {
  platform::File file;
  if (!file.Open(path, platform::File::Mode::Read))
    throw StartupError{path + ": the door information file cannot be opened" + platform::FailureNote(path)};
  Bytes record = file.ReadAt(0, kDoorInfoRecordSize);
  file.Close();
  if (record.size() < kDoorInfoRecordSize)
    throw StartupError{path + ": the door information file has " + std::to_string(record.size()) +
                       " bytes, fewer than its 130-byte record"};
  return record;
}

DoorInfoTerminal TakeDoorInfo(const Bytes& r, CallerState& c) {
  DoorInfoTerminal terminal;
  c.DoorInfoRecord = r;
  c.PortRate = LeadingValue(r.substr(kPortRate, 5));
  c.ConnectSpeed = TrimField(r.substr(kConnectSpeed, 5));
  terminal.local = c.ConnectSpeed == "Local";
  c.ConnectRate = terminal.local ? 0 : LeadingValue(c.ConnectSpeed);
  terminal.graphics = r[kGraphics] == 'Y';
  c.LogonMinute = GetI16(r, kLogonMinute);
  c.PageBell = r.substr(kPageBell, 2) == "-1";
  c.FirstName = GetField(r, kFirstName, 15);
  c.UserName = r.substr(kUserName, 25);
  c.LogonTime = r.substr(kLogonTime, 5);
  c.MinutesBefore = GetI16(r, kMinutesBefore);
  c.MinutesAllowed = GetI16(r, kMinutesAllowed);
  c.UserRecordNumber = GetI16(r, kUserRecordNumber);
  terminal.ansi = ByteAt(r, kAnsi);
  const char digit = r[kPortDigit];
  c.PortNumber = digit >= '1' && digit <= '9' ? digit - '1' : 0;
  return terminal;
}

bool WriteDoorInfoReturn(const std::string& path, int credit_minutes) {
  platform::File file;
  if (!file.Open(path, platform::File::Mode::ReadWrite)) return false;
  Bytes image = file.ReadAll();
  PutI16(image, kCreditMinutes, credit_minutes);
  return file.WriteAt(0, image);
}

bool WriteDoorInfoLogoff(const std::string& path, const Bytes& record) {
  Bytes image = record.substr(0, kLogoffKept);
  image.resize(kDoorInfoLogoffSize, ' ');
  platform::File file;
  if (!file.Open(path, platform::File::Mode::Create)) return false;
  return file.WriteAt(0, image);
}

}  // namespace satchel
