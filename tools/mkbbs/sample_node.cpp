// The sample node: a four-conference host with one caller on node 1.
#include "mkbbs/sample_node.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "mkbbs/sim_door_files.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_lists.h"

namespace satchel::sample {

using namespace hostsim;
namespace chr = std::chrono;

namespace {

// Holds the full year; it is cut to two digits only where a date is written out.
struct Date {
  int y, m, d;
};

// The date is turned into a count of days and back, so month and year ends carry over: 1 March
// 2026 moved by -2 gives 27 February 2026.
Date Shift(Date base, int days) {
  chr::sys_days day = chr::year{base.y} / chr::month{static_cast<unsigned>(base.m)} /
                      chr::day{static_cast<unsigned>(base.d)};
  chr::year_month_day ymd{day + chr::days{days}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

Date Today(const SampleOptions& o) {
  const SampleDay d = SampleDate(o, 0);
  return {d.Year, d.Month, d.Day};
}

// Month, day, two-digit year: 13 November 2026 gives "11-13-26".
std::string MessageDate(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", d.m, d.d, d.y % 100);
  return buf;
}

const char* kOthers[] = {kOtherUser1, kOtherUser2};

// Everything follows from the two numbers and not from the clock, so a message is the same on each
// run. Number 151 is dated 11-16-26 at 15:37, is from MARY EXAMPLE to ALL and has the subject
// "Topic 15".
SimMessage Plain(int conference, std::int32_t n) {
  SimMessage m;
  m.Number = n;
  m.Date = MessageDate(Shift({2026, 11, 1}, n / 10));
  char time[8];
  // The hour stays between 8 and 19 and the minute below 60, so the text is five characters and
  // fits the buffer.
  std::snprintf(time, sizeof time, "%02d:%02d", 8 + n % 12, (n * 7) % 60);
  m.Time = time;
  m.From = kOthers[n % 2];
  // Every third message goes to a person. The index (n + 1) % 2 is never the sender's n % 2, so
  // nobody writes to himself.
  m.To = n % 3 == 0 ? kOthers[(n + 1) % 2] : "ALL";
  m.Subject = "Topic " + std::to_string(n % 17);
  m.Text = QwkText({"Message " + std::to_string(n) + " of conference " + std::to_string(conference) + ".",
                    "", "Just a few lines of ordinary text.", "Regards"});
  return m;
}

}  // namespace

SampleDay SampleDate(const SampleOptions& o, int days) {
  Date today{o.Year, o.Month, o.Day};
  // Year 0 asks for the system's date, and Month and Day are then ignored. The C library counts
  // years from 1900 and months from 0, hence the two corrections.
  if (!o.Year) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    today = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }
  const Date d = Shift(today, days);
  return {d.y, d.m, d.d};
}

std::vector<SimMessage> SampleMessages(int conference) {
  // The argument is used as an index without a check, so it must be 0 to 3. In the table each
  // entry's place equals its Number.
  const SampleConference& c = kConferences[conference];
  std::vector<SimMessage> out;
  // Both ends are included: conference 3 runs from 101 to 160 and gets 60 messages.
  for (std::int32_t n = c.Low; n <= c.High; ++n) out.push_back(Plain(conference, n));
  // The special messages below have numbers of conference 0 only; the others stay plain.
  if (conference != 0) return out;

  // Turns a message number into its place: 151 with Low 1 is element 150. This holds because the
  // vector has one element for every number, in order, and nothing is added or taken out after
  // this point.
  auto at = [&](std::int32_t n) -> SimMessage& { return out[static_cast<std::size_t>(n - c.Low)]; };
  at(kMsgToCaller).To = kCallerName;
  at(kMsgToCaller).Subject = "Hello John";
  at(kMsgToAll).To = "ALL";
  at(kMsgToAll).Subject = "Announcement";
  at(kMsgToUserMacro).To = "@USER@";
  at(kMsgToUserMacro).Subject = "Welcome to every caller";
  at(kMsgPrivateToCaller).Status = '*';
  at(kMsgPrivateToCaller).To = kCallerName;
  at(kMsgPrivateToCaller).Subject = "Private for you";
  at(kMsgPrivateToOther).Status = '*';
  at(kMsgPrivateToOther).To = kOtherUser2;
  at(kMsgPrivateToOther).Subject = "Private for Mary";
  at(kMsgPlusStatus).Status = '+';
  at(kMsgPlusStatus).To = kCallerName;
  at(kMsgPlusStatus).Subject = "Already read";
  at(kMsgFromCaller).From = kCallerName;
  at(kMsgFromCaller).To = kOtherUser1;
  at(kMsgFromCaller).Subject = "My question";
  at(kMsgFromCallerToAll).From = kCallerName;
  at(kMsgFromCallerToAll).To = "ALL";
  at(kMsgFromCallerToAll).Subject = "Hello everybody";
  at(kMsgReply).To = kCallerName;
  // Ties message 159 to 151, so that the base holds a question and its answer.
  at(kMsgReply).Reference = kMsgToCaller;
  at(kMsgReply).Subject = "Re: Hello John";
  // The message is only marked and stays in the vector; erasing it would shift the places of all
  // later numbers.
  at(kMsgRemoved).Removed = true;
  at(kMsgRemoved).Subject = "Removed by the sysop";

  std::vector<std::string> lines;
  // Fills the message to 25 blocks of 128 bytes, one of them the header. Lines are added until the
  // text passes 23 blocks, 2944 bytes, and so reaches into the 24th. A line is much shorter than a
  // block, so the text cannot run past that one.
  for (int i = 1; QwkText(lines).size() <= static_cast<std::size_t>(kLongBlocks - 2) * 128; ++i)
    lines.push_back("Line " + std::to_string(i) + " of a long message.");
  at(kMsgLong).Text = QwkText(lines);
  at(kMsgLong).To = "ALL";
  at(kMsgLong).Subject = "A long message";

  at(kMsgTearLine).Text = QwkText({"Text that already carries a tear line.", "---", " * Another reader 2.0"});
  at(kMsgTearLine).Subject = "With a tear line";
  return out;
}

std::string SamplePath(const std::string& drive_c, const std::string& dos_path) {
  return Native(drive_c, dos_path);
}

void WriteSampleUsers(const std::string& dir, const std::vector<SimUser>& extra) {
  auto path = [&](const std::string& dos) { return Native(dir, dos); };
  // The three fixed users come first and extra is appended, and the same list goes to the index
  // files and to the users file. A record number in extra should therefore not repeat 1, 2 or 3.
  std::vector<SimUser> users{{kCallerName, kCallerRecord, 0},
                             {kOtherUser1, kOtherUser1Record, 0},
                             {kOtherUser2, kOtherUser2Record, 0}};
  users.insert(users.end(), extra.begin(), extra.end());
  WriteNameIndexFiles(path(kUserIndexDir), users);
  WriteBytes(path(kUsersFile), UsersFile(users));
  ExtendedUserDesc ext;
  ext.A = kExtendedA;
  ext.F = kExtendedF;
  ext.K = kExtendedK;
  ext.Users = 0;
  // The highest record number, not the number of users: records may have gaps, and one extra user
  // at record 10 makes this 10 although the list has four.
  for (const SimUser& u : users) ext.Users = std::max<int>(ext.Users, u.Record);
  WriteBytes(path(kUsersInfoFile), ExtendedUserFile(ext));
}

void WriteSampleNode(const std::string& dir, const SampleOptions& o) {
  auto path = [&](const std::string& dos) { return Native(dir, dos); };
  // Bulletin times and listing dates all count from this one value, so they keep their distances
  // from each other.
  const Date today = Today(o);

  // The door's home.
  DoorConfigDesc cfg;
  cfg.BbsId = kBbsId;
  cfg.BbsCity = kBbsCity;
  cfg.BbsPhone = kBbsPhone;
  cfg.BbsName = kBbsName;
  cfg.SysopName = kSysopName;
  cfg.NodeDirectory = kNodeDir;
  cfg.WorkDirectory = kWorkDir;
  cfg.ProtocolListPath = kProtocolListPath;
  cfg.WelcomeFile = kWelcomeFile;
  cfg.NewsFile = kNewsFile;
  cfg.GoodbyeFile = kGoodbyeFile;
  // Here and in PCBOARD.DAT below the node number is text; both come from kNodeNumber and must
  // agree.
  cfg.NodeNumber = std::to_string(kNodeNumber);
  cfg.Archivers = {{"ZIP", "unzip -o -j -qq", "zip -q -j"}};
  cfg.LocalUploadPath = kLocalUploadPath;
  cfg.LocalDownloadPath = kLocalDownloadPath;
  cfg.Tagline = kTagline;
  WriteBytes(path(std::string(kHomeDir) + "\\satchel.cfg"), DoorConfigText(cfg));
  WriteBytes(path(std::string(kHomeDir) + "\\satchel.men"), MenuFile(false));
  WriteBytes(path(std::string(kHomeDir) + "\\satchelg.men"), MenuFile(true));
  WriteBytes(path(std::string(kHomeDir) + "\\satchel.hlp"), HelpFile());
  WriteBytes(path(kGoodbyeFile), GoodbyeFile());
  // ZMODEM and YMODEM receivers name the file themselves; an XMODEM
  // receiver needs the name, and so gets it through @FILE@.
  WriteBytes(path(kProtocolListPath),
             ProtocolListFile({SimProtocol{},
                               {'Y', '0', "Ymodem (batch)", "sb -q", "rb -q -y"},
                               {'X', '0', "Xmodem", "sx -q @FILE@", "rx -q @FILE@"}}));
  // On disk in lower case, as a Linux sysop names them; the door finds
  // C:\UPLOAD and C:\DOWNLOAD case-blind.
  MakeDirectory(dir + "/upload");
  MakeDirectory(dir + "/download");

  // The node: the caller's door files, host configuration.
  HostDatDesc dat;
  dat.UserIndexDir = kUserIndexDir;
  dat.UsersFilePath = kUsersFile;
  dat.CallerLogPath = kCallerLog;
  dat.ConferenceDataPath = kConferenceData;
  dat.NetworkFlag = "0";
  dat.NodeNumber = std::to_string(kNodeNumber);
  dat.UsersInfoPath = kUsersInfoFile;
  WriteBytes(path(std::string(kNodeDir) + "\\PCBOARD.DAT"), HostDatText(dat));
  MakeDirectory(path(kWorkDir));
  // The log starts empty, and one that is already there is emptied when the sample is written over
  // a node.
  WriteBytes(path(kCallerLog), "");

  // Conferences and their message bases.
  std::vector<SimConference> confs;
  // The table's order becomes the record order of the data file, and a conference's number is its
  // place there. A new row must therefore have a Number equal to its position.
  for (const auto& c : kConferences) {
    SimConference sc;
    sc.Name = c.Name;
    sc.Public = c.Public;
    sc.RequiredSecurity = c.RequiredSecurity;
    sc.MessagePath = c.MessagePath;
    sc.UploadDir = kUploadListing;
    sc.BulletinList = kBulletinList;
    sc.DirList = kDirList;
    confs.push_back(sc);
    SimBase base;
    // Passed on its own because a base need not start at 1: conference 3 begins at message 101.
    base.LowMessage = c.Low;
    base.Messages = SampleMessages(c.Number);
    WriteMessageBase(path(c.MessagePath), base);
  }
  // The extension is added here because PCBOARD.DAT gives the path without it.
  WriteBytes(path(std::string(kConferenceData) + ".@@@"), ConferenceDataFile(confs));
  // Must follow the conference data file, which it reads to learn how many entries USERS.SYS
  // needs. With false, door state from an earlier node under the same directory is not carried
  // over.
  WriteSampleCaller(dir, o, false);

  WriteSampleUsers(dir);

  // Screens the packet carries.
  WriteBytes(path(kWelcomeFile), CrLfLines({"@X0FWelcome to the Satchel Demo BBS!", ""}));
  WriteBytes(path(kNewsFile), CrLfLines({"News: the sample node is up.", ""}));

  // Bulletins: one older than the last visit, one newer.
  WriteBytes(path(kBulletinList), BulletinListFile({kBulletin1, kBulletin2}));
  WriteBytes(path(kBulletin1), CrLfLines({"Bulletin 1: the rules of this board."}));
  WriteBytes(path(kBulletin2), CrLfLines({"Bulletin 2: new conferences this week."}));
  // The last visit is seven days back, so 30 days ago falls before it and 2 days ago after it.
  Date old = Shift(today, -30), fresh = Shift(today, -2);
  // The times are set after the contents are written, since writing a file would move its time to
  // now.
  SetFileTime(path(kBulletin1), old.y, old.m, old.d, 9, 15);
  SetFileTime(path(kBulletin2), fresh.y, fresh.m, fresh.d, 18, 40);

  // File directories with entries before and after the last visit.
  auto entry = [&](const char* name, long size, int days_ago, const char* desc,
                   std::vector<std::string> more) {
    // The age is in days before today, so the entries keep their place around the last visit
    // whatever the date: with today 10 November, SAMEDAY.ZIP is dated 3 November and DAYBEFOR.ZIP
    // 2 November.
    Date d = Shift(today, -days_ago);
    return SimListingEntry{name, size, d.m, d.d, d.y % 100, desc, std::move(more)};
  };
  WriteBytes(path(kDirList), DirectoryListFile({{kDirListing1, "General files"}, {kDirListing2, "Utilities"}}));
  // The ages 30, 8, 7 and 1 lie on both sides of the visit and on the day itself, which is the
  // edge case for a scan for new files. The entries also differ in having no, one or two further
  // description lines.
  WriteBytes(path(kDirListing1),
             ListingFile("General files",
                         {entry("OLDFILE.ZIP", 12345, 30, "An old file from last month", {}),
                          entry("DAYBEFOR.ZIP", 2222, kDaysSinceLastVisit + 1, "Dated the day before the visit", {}),
                          entry("SAMEDAY.ZIP", 3333, kDaysSinceLastVisit, "Dated the day of the last visit",
                                {"More about it", "And even more"}),
                          entry("NEWFILE.ZIP", 45678, 1, "A brand new file", {"Second line of its description"})}));
  WriteBytes(path(kDirListing2),
             ListingFile("Utilities", {entry("UTIL1.ZIP", 1000, 60, "An older utility", {"Still useful"}),
                                       entry("UTIL2.ZIP", 2000, 3, "A new utility",
                                             {"Line two", "Line three", "Line four"})}));
  // Every conference names this listing as its upload directory.
  WriteBytes(path(kUploadListing),
             ListingFile("Recent uploads", {entry("UPLOAD1.ZIP", 999, 2, "Uploaded two days ago", {})}));
}

// Copies node 1's door files and host configuration, then derives a door configuration from node
// 1's by changing three lines. Node 1 must have been written first. A failed copy or an unusable
// configuration returns an empty string, and the directories made until then stay.
std::string AddSampleNode(const std::string& drive_c, int n) {
  namespace fs = std::filesystem;
  const std::string dir = "NODE" + std::to_string(n);
  const fs::path from = fs::path(SamplePath(drive_c, kNodeDir));
  const fs::path to = from.parent_path() / dir;
  std::error_code ec;
  // Creating WORK also creates the node directory above it, which the copies need.
  fs::create_directories(to / "WORK", ec);
  // After a failure the remaining copies are skipped. A later success would clear the error code
  // and hide the failure from the test below.
  for (const char* name : {"PCBOARD.SYS", "USERS.SYS", "PCBOARD.DAT"})
    if (!ec) fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing, ec);
  const auto config = ReadBytes(SamplePath(drive_c, std::string(kHomeDir) + "\\satchel.cfg"));
  if (ec || !config) return "";

  // Positional lines: 6 node directory, 7 work directory, 18 node number.
  std::vector<std::string> lines;
  // Reading by lines takes off the line feed but leaves the carriage return. The replaced lines
  // therefore end in a carriage return of their own, and the loop that joins them adds only the
  // line feed.
  std::istringstream in(*config);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The highest index used below is 17, so a shorter file cannot be changed and counts as a
  // failure.
  if (lines.size() < 18) return "";
  lines[5] = "C:\\BBS\\" + dir + "\r";
  lines[6] = "C:\\BBS\\" + dir + "\\WORK\r";
  lines[17] = std::to_string(n) + "\r";
  std::string text;
  // All other lines go through unchanged, so the new node shares the board's names, paths and
  // protocol list with node 1.
  for (const std::string& line : lines) text += line + "\n";
  // Node 2 gets SAT2.CFG beside satchel.cfg, which stays as it is.
  const std::string name = "SAT" + std::to_string(n) + ".CFG";
  WriteBytes(SamplePath(drive_c, std::string(kHomeDir) + "\\" + name), text);
  return std::string(kHomeDir) + "\\" + name;
}

void SetCallerPageLength(const std::string& drive_c, int lines) {
  // Counted from the start of the file. The length is a single byte there, so it holds values from
  // 0 to 255.
  constexpr std::size_t kPageLengthAt = 149;
  const std::string path = SamplePath(drive_c, std::string(kNodeDir) + "\\USERS.SYS");
  auto image = ReadBytes(path);
  // A missing file, or one too short to have the byte, is left alone without a report. Call this
  // after USERS.SYS is written, since it changes the existing file and does not make one.
  if (!image || image->size() <= kPageLengthAt) return;
  (*image)[kPageLengthAt] = static_cast<char>(lines);
  WriteBytes(path, *image);
}

}  // namespace satchel::sample
