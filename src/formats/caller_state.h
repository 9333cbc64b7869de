// What the door knows of the caller: the door information file, the door
// user file and the caller's packet settings.
#pragma once

#include <cstdint>
#include <string>

#include "common/bytes.h"

namespace satchel {

// A yes/no setting with the text the configuration menu shows beside it.
struct Setting {
  bool on = false;
  std::string text = "No";
};

struct CallerState {
  // PCBOARD.SYS
  Bytes DoorInfoRecord;  // the saved 130 bytes
  bool PageBell = false;
  long PortRate = 0;
  std::string ConnectSpeed;
  long ConnectRate = 0;
  std::int16_t UserRecordNumber = 0;
  std::string FirstName;
  std::int32_t LogonMinute = 0;
  std::int16_t MinutesBefore = 0;
  std::string LogonTime;  // "hh:mm"
  std::string UserName;   // the 25-character field, trailing spaces kept
  std::int16_t MinutesAllowed = 0;
  int PortNumber = 0;

  // USERS.SYS
  Bytes DoorUserImage;  // the whole file, written back changed at logoff
  int RecordSize = 0, ConferenceCount = 0, BitMapCount = 0, BitMapSize = 0;  // S, N, M, B
  std::int16_t ExpertMode = 0;
  std::string ProtocolLetter;  // one character or empty
  std::int16_t SecurityLevel = 0;
  int CurrentConference = 1;  // element index: last conference + 1
  std::int16_t PageLength = 23;

  // The application record
  std::string LastVisitDate;  // yymmdd, empty for a first visit
  std::string LastVisitTime;  // "hh:mm", empty for a first visit
  Setting ReceiveBulletins, ReceiveNewFiles, ReceiveFromYou, OnlyToYou, IncludeAll;
  std::int16_t TimesEntered = 0, PacketsDownloaded = 0, PacketsUploaded = 0;
  std::int16_t MessagesToday = 100;
  int ArchiverChoice = 1;
};

}  // namespace satchel
