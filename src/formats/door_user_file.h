// USERS.SYS, the door user file: the caller's fixed record, last-read
// pointers, conference flags and the door's own 25-byte application record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/caller_state.h"
#include "host/host_state.h"
#include "platform/clock.h"

namespace satchel {

inline constexpr std::size_t kAppRecordSize = 25;

// What the reading needs to know besides the file.
struct DoorUserContext {
  int archiver_count = 0;  // archivers in the door's table
  std::string today;       // yymmdd: another day's count of messages is 0
};

// True when the stored archiver choice named none of the table: the choice
// is then 1, and archiver 1 must be the built-in one.
using ArchiverUnknown = bool;

// Reads the whole file into c.DoorUserImage and fills the caller's fields,
// the pointers and flags of host, and the settings. The file is not held
// open: WriteDoorUserFile reopens it. Missing, shorter than its header
// announces, or more than 514 conferences: throws StartupError naming the
// file, and nothing is written.
ArchiverUnknown ReadDoorUserFile(const std::string& path, const DoorUserContext& context, CallerState& c,
                                 HostState& host);
// Puts the settings, pointers and flags into the image read at start-up and
// writes it over the file, stamped with the visit's date and second of the
// day. False when the file could not be written.
bool WriteDoorUserFile(const std::string& path, CallerState& c, const HostState& host,
                       const platform::CalendarDate& today, std::int32_t second_of_day);
// Fills the settings and statistics from a 25-byte application record.
ArchiverUnknown LoadDoorSettings(CallerState& c, std::string_view record, const DoorUserContext& context);

// "Y..." gives on and "Yes", anything else off and "No".
Setting LetterToFlag(std::string_view text);
char FlagToLetter(bool on);
inline char FlagToLetter(const Setting& setting) { return FlagToLetter(setting.on); }

// Day numbers of the application record: days after 31 December 1979 of a
// date whose two-digit year is taken as 19yy.
std::int16_t DayNumber(int yy, int month, int day);
// The date of a day number as yymmdd.
std::string DateOfDayNumber(std::int16_t day_number);
// A date as the door stamps it: yymmdd.
std::string DateStamp(const platform::CalendarDate& date);

}  // namespace satchel
