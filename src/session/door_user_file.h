// USERS.SYS, the door user file: the caller's fixed record, last-read
// pointers, conference flags and the door's own 25-byte application record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "session/caller_state.h"
#include "session/session.h"

namespace satchel {

inline constexpr std::size_t kAppRecordSize = 25;

// Reads the whole file (s.run.DoorUserFilePath, else NodeDirectory +
// "\USERS.SYS") into s.caller.DoorUserImage and fills the caller's fields,
// the pointers and flags of s.host, and the settings. The file is not held
// open: WriteDoorUserFile reopens it. Missing, shorter than its header
// announces, or more than 514 conferences: throws StartupError naming the
// file, and nothing is written.
void ReadDoorUserFile(Session& s);
// Puts the settings, pointers and flags into the image read at start-up and
// writes it over the file. False when the file could not be written.
bool WriteDoorUserFile(Session& s);
// Fills the settings and statistics from a 25-byte application record.
void LoadDoorSettings(Session& s, std::string_view record);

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
