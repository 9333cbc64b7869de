// Host message bases written and read back by the imitation, with its own
// byte handling so that tests do not check the door against itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace satchel::hostsim {

struct SimMessage {
  char Status = ' ';
  std::int32_t Number = 0;
  std::int32_t Reference = 0;
  std::string Date = "12-01-26", Time = "12:00";
  std::string To, From, Subject;
  Bytes Text;        // lines ended by 0xE3, padded with spaces when written
  int Blocks = -1;   // block count written into the header; -1 = as the text needs
  bool Echo = false;
  bool Removed = false;  // its index record holds 0
};

struct SimBase {
  std::int32_t LowMessage = -1;  // -1 = the first message's number (1 without messages)
  std::int32_t HighMessage = -1; // -1 = the last message's number (0 without messages)
  std::int32_t ActiveMessages = -1;  // -1 = messages not removed
  Bytes FourthCounter = Bytes(4, '\0');
  Bytes LockField = Bytes(6, ' ');
  std::vector<SimMessage> Messages;  // ascending numbers
};

// Text lines each ended by 0xE3.
Bytes QwkText(std::initializer_list<std::string> lines);
Bytes QwkText(const std::vector<std::string>& lines);

// The message file and its index (".NDX" appended to native_path).
void WriteMessageBase(const std::string& native_path, const SimBase& base);

struct ReadBackMessage {
  std::int32_t IndexRecord = 0;
  std::int32_t Block = 0;
  char Status = ' ';
  std::int32_t Number = 0, Reference = 0;
  int Blocks = 0;
  std::string Date, Time, To, From, Subject;  // trimmed
  bool Active = false, Echo = false;
  Bytes Text;  // trailing spaces and NULs removed
};
struct ReadBackBase {
  std::int32_t High = 0, Low = 0, Active = 0;
  Bytes FourthCounter;
  Bytes HeaderBlock;  // block 1 as stored
  std::int32_t IndexRecords = 0;
  std::vector<ReadBackMessage> Messages;  // index order, missing ones left out
};
ReadBackBase ReadMessageBaseBack(const std::string& native_path);

// MBF of a whole number, the imitation's own conversion.
Bytes SimMbf(std::int32_t value);
std::int32_t SimMbfValue(std::string_view bytes);

}  // namespace satchel::hostsim
