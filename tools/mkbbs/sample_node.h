// The sample node that satchel-mkbbs writes, and the values tests rely on.
// DOS paths are on drive C, which SATCHEL_DRIVE_C maps to the node's root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_message_base.h"

namespace satchel::sample {

inline constexpr char kBbsId[] = "SATDEMO";
inline constexpr char kBbsName[] = "Satchel Demo BBS";
inline constexpr char kBbsCity[] = "Springfield, ST";
inline constexpr char kBbsPhone[] = "555-0100";
inline constexpr char kSysopName[] = "DEMO SYSOP";
inline constexpr char kTagline[] = "Satchel sample node";

inline constexpr char kCallerName[] = "JOHN SAMPLE";
inline constexpr char kFirstName[] = "JOHN";
inline constexpr char kOtherUser1[] = "ANNE OTHER";
inline constexpr char kOtherUser2[] = "MARY EXAMPLE";
inline constexpr int kCallerRecord = 1;  // users-file record numbers
inline constexpr int kOtherUser1Record = 2;
inline constexpr int kOtherUser2Record = 3;
inline constexpr std::int16_t kCallerSecurity = 20;
inline constexpr char kProtocolLetter = 'Z';
inline constexpr int kConnectRate = 14400;
inline constexpr long kPortRate = 38400;
inline constexpr std::int16_t kMinutesAllowed = 90;
inline constexpr std::int16_t kMinutesBefore = 5;
inline constexpr int kDaysSinceLastVisit = 7;

// Door and node.
inline constexpr char kHomeDir[] = "C:\\DOORS\\SATCHEL";
inline constexpr char kConfigPath[] = "C:\\DOORS\\SATCHEL\\SATCHEL.CFG";
inline constexpr char kGoodbyeFile[] = "C:\\DOORS\\SATCHEL\\GOODBYE";
inline constexpr char kProtocolListPath[] = "C:\\DOORS\\SATCHEL\\PROTOCOL.LST";
inline constexpr char kNodeDir[] = "C:\\BBS\\NODE1";
inline constexpr char kWorkDir[] = "C:\\BBS\\NODE1\\WORK";
inline constexpr char kLocalUploadPath[] = "C:\\UPLOAD";
inline constexpr char kLocalDownloadPath[] = "C:\\DOWNLOAD";
inline constexpr int kNodeNumber = 1;

// Host files.
inline constexpr char kWelcomeFile[] = "C:\\BBS\\GEN\\WELCOME";
inline constexpr char kNewsFile[] = "C:\\BBS\\GEN\\NEWS";
inline constexpr char kCallerLog[] = "C:\\BBS\\CALLERS";
inline constexpr char kUserIndexDir[] = "C:\\BBS\\MAIN\\";
inline constexpr char kUsersFile[] = "C:\\BBS\\MAIN\\USERS";
inline constexpr char kUsersInfoFile[] = "C:\\BBS\\MAIN\\USERS.INF";
inline constexpr char kConferenceData[] = "C:\\BBS\\CNAMES";  // + ".@@@"
inline constexpr char kBulletinList[] = "C:\\BBS\\GEN\\BLT.LST";
inline constexpr char kBulletin1[] = "C:\\BBS\\GEN\\BLT1";  // older than the last visit
inline constexpr char kBulletin2[] = "C:\\BBS\\GEN\\BLT2";  // newer
inline constexpr char kDirList[] = "C:\\BBS\\GEN\\DIR.LST";
inline constexpr char kDirListing1[] = "C:\\BBS\\FILES\\DIR1";
inline constexpr char kDirListing2[] = "C:\\BBS\\FILES\\DIR2";
inline constexpr char kUploadListing[] = "C:\\BBS\\FILES\\UPLOADS";
inline constexpr int kExtendedA = 2;
inline constexpr int kExtendedF = 32;
inline constexpr int kExtendedK = 64;

struct SampleConference {
  int Number;
  const char* Name;
  const char* MessagePath;
  std::uint8_t Public;
  std::int16_t RequiredSecurity;
  bool Registered;  // in the caller's USERS.SYS
  bool Selected;
  bool Usable;      // by the registration or the public rule
  std::int32_t Low, High, LastRead;
};
// 0: public; 1: needs registration (caller registered); 2: public, level
// above the caller's; 3: not public, caller registered, Low above 1.
inline constexpr SampleConference kConferences[] = {
    {0, "Main Board", "C:\\BBS\\MSGS\\MAIN", 1, 0, false, true, true, 1, 200, 150},
    {1, "Registered", "C:\\BBS\\MSGS\\REGIST", 0, 0, true, true, true, 1, 40, 30},
    {2, "Sysop Talk", "C:\\BBS\\MSGS\\SYSOPS", 1, 50, false, true, false, 1, 20, 0},
    {3, "Programming", "C:\\BBS\\MSGS\\PROG", 0, 10, true, true, true, 101, 160, 140},
};
inline constexpr int kConferenceCount = 4;

// Messages of the Main Board above the caller's pointer, one of each kind.
inline constexpr std::int32_t kMsgToCaller = 151;
inline constexpr std::int32_t kMsgToAll = 152;
inline constexpr std::int32_t kMsgToUserMacro = 153;     // To "@USER@"
inline constexpr std::int32_t kMsgPrivateToCaller = 154; // status "*"
inline constexpr std::int32_t kMsgPrivateToOther = 155;  // status "*"
inline constexpr std::int32_t kMsgPlusStatus = 156;      // status "+"
inline constexpr std::int32_t kMsgFromCaller = 157;
inline constexpr std::int32_t kMsgFromCallerToAll = 158;
inline constexpr std::int32_t kMsgReply = 159;           // reference kMsgToCaller
inline constexpr std::int32_t kMsgRemoved = 175;         // index record 0
inline constexpr std::int32_t kMsgLong = 180;
inline constexpr int kLongBlocks = 25;                  // header included
inline constexpr std::int32_t kMsgTearLine = 190;       // text ends with a tear line

// The messages of conference c as the sample writes them.
std::vector<hostsim::SimMessage> SampleMessages(int conference);

struct SampleOptions {
  bool Local = false;       // connect speed "Local"
  bool Expert = false;
  bool FirstVisit = false;  // a blank application record
  bool Graphics = true;
  int Year = 0, Month = 0, Day = 0;  // "today"; 0 = the system's date
  int LogonMinute = 600;             // minute of the day the caller logged on
};

struct SampleDay {
  int Year, Month, Day;
};
// "Today" of the options moved by days.
SampleDay SampleDate(const SampleOptions& options, int days);

// The minute of the day now, local time.
int MinuteNow();

// Writes the whole node under drive_c (created when missing).
void WriteSampleNode(const std::string& drive_c, const SampleOptions& options = {});

// The caller's door files for the next call: PCBOARD.SYS, and USERS.SYS
// with one entry for each conference of the conference data file. With
// keep_door_state, what the door wrote back into USERS.SYS (pointers,
// flags, the caller's settings) is kept, as a host keeps it in its user
// record; a USERS.SYS the door cannot read gets the sample caller's.
void WriteSampleCaller(const std::string& drive_c, const SampleOptions& options, bool keep_door_state);

// Adds a public conference at the end of the conference data file, with an
// empty message base and index under C:\BBS\MSGS, and writes USERS.SYS
// again with it, selected, keeping the caller's state. Returns the new
// conference's number; throws std::runtime_error naming what is wrong.
int AddSampleConference(const std::string& drive_c, const std::string& name);

// The user-name index, the users file and the extended user file: the
// caller and the two other users, then `extra` in the order given (the
// index files keep that order). WriteSampleNode writes them without extra
// users; a test may write them again with some.
void WriteSampleUsers(const std::string& drive_c, const std::vector<hostsim::SimUser>& extra = {});

// Node n of the host beside the sample's node 1: its own NODEn directory
// (door files, host configuration, work directory) and door configuration
// file DOORS\SATCHEL\SATn.CFG; message bases, user files and caller log
// are shared. The DOS path of its configuration file; empty when it could
// not be written.
std::string AddSampleNode(const std::string& drive_c, int n);
// The caller's page length in node 1's USERS.SYS (0: no pauses), for the
// benches and soaks whose callers wait for the end of long tables.
void SetCallerPageLength(const std::string& drive_c, int lines);
// The native path of one of the DOS paths above.
std::string SamplePath(const std::string& drive_c, const std::string& dos_path);

}  // namespace satchel::sample
