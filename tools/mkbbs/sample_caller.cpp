// What the host writes for each call on the sample node: PCBOARD.SYS and
// USERS.SYS, and a conference added to the host's conference data.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "common/bytes.h"
#include "formats/door_user_file.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_door_files.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_host_files.h"
#include "mkbbs/sim_message_base.h"

namespace satchel::sample {

using namespace hostsim;

namespace {

// Width of the name at the start of a conference record. It limits new names and is also the
// length read back when names are compared.
constexpr std::size_t kMaxConferenceName = 14;
constexpr char kBaseDir[] = "C:\\BBS\\MSGS\\";

std::string NodeFile(const std::string& dir, const char* name) {
  return Native(dir, std::string(kNodeDir) + "\\" + name);
}

std::string ConferenceDataPath(const std::string& dir) { return Native(dir, std::string(kConferenceData) + ".@@@"); }

Bytes ConferenceDataBytes(const std::string& dir) {
  // The file opens with a 16-bit record size, and the records follow. A size of zero is refused
  // here because ConferencesIn divides by it; code that takes its bytes from this function need
  // not test again.
  std::optional<Bytes> data = ReadBytes(ConferenceDataPath(dir));
  if (!data || data->size() < 2 || GetU16(*data, 0) == 0)
    throw std::runtime_error(ConferenceDataPath(dir) + ": the conference data file cannot be read");
  return *data;
}

// The division rounds down, so a torn record at the end is not counted: with records of 100 bytes,
// a file of 452 bytes gives 450 / 100 = 4 conferences.
int ConferencesIn(const Bytes& data) { return static_cast<int>((data.size() - 2) / GetU16(data, 0)); }

// A USERS.SYS the door itself reads without complaint, or nothing.
std::optional<Bytes> DoorState(const std::string& users_sys) {
  // The door's own reader runs only for its verdict: the structures it fills are dropped and the
  // raw bytes are returned. Any exception from it means that there is no state to keep.
  std::optional<Bytes> image = ReadBytes(users_sys);
  if (!image) return std::nullopt;
  try {
    CallerState caller;
    HostState host;
    ReadDoorUserFile(users_sys, {1, ""}, caller, host);
  } catch (...) {
    return std::nullopt;
  }
  return image;
}

// Builds a complete USERS.SYS from the sample's values, then lays the old file's fixed record and
// application record over it. The conference data file must exist already, since it decides the
// number of entries.
void WriteDoorUser(const std::string& dir, const SampleOptions& o, bool keep) {
  const std::string path = NodeFile(dir, "USERS.SYS");
  const std::optional<Bytes> old = keep ? DoorState(path) : std::nullopt;
  const int count = ConferencesIn(ConferenceDataBytes(dir));
  DoorUserConferences kept;
  if (old) kept = ReadDoorUserConferences(*old);

  DoorUserDesc user;
  user.N = count;
  // One bit for each conference, rounded up to whole bytes and never less than one byte: 4
  // conferences take 1 byte, 9 take 2.
  user.B = std::max(1, (count + 7) / 8);
  user.UserName = kCallerName;
  user.Expert = o.Expert ? 1 : 0;
  user.ProtocolLetter = kProtocolLetter;
  user.SecurityLevel = kCallerSecurity;
  user.LastConference = 0;
  for (int k = 0; k < count; ++k) {
    const auto at = static_cast<std::size_t>(k);
    // The old file's entry comes first, then the sample's table, then these defaults. After a
    // fifth conference is added, entry 4 is beyond both the four kept entries and the table, so it
    // gets pointer 0, not registered, selected.
    std::int32_t pointer = 0;
    bool registered = false, selected = true;  // a conference added later: public, taken
    if (at < kept.pointers.size()) {
      pointer = kept.pointers[at];
      registered = kept.registered[at];
      selected = kept.selected[at];
    } else if (k < kConferenceCount) {
      pointer = kConferences[k].LastRead;
      registered = kConferences[k].Registered;
      selected = kConferences[k].Selected;
    }
    user.LastRead.push_back(pointer);
    if (registered) user.Registered.push_back(k);
    if (selected) user.Selected.push_back(k);
  }
  // Without an application record the door sees a first visit. Otherwise the last visit is dated
  // seven days before the options' day, with the year cut to two digits, 2026 to 26.
  if (!o.FirstVisit) {
    const SampleDay visit = SampleDate(o, -kDaysSinceLastVisit);
    AppRecordDesc app;
    app.VisitYear = visit.Year % 100;
    app.VisitMonth = visit.Month;
    app.VisitDay = visit.Day;
    app.ProtocolLetter = kProtocolLetter;
    user.App = app;
  }
  Bytes image = DoorUserFile(user);
  // The fixed record is copied only when both files give it the same size; otherwise its bytes
  // would not fit the place they are put in.
  if (old && GetU16(*old, 6) == user.S) {
    // The caller's fixed record and the door's settings, as the door left them.
    image.replace(kDoorUserHeader, user.S, old->substr(kDoorUserHeader, user.S));
    // The record's place is looked up in each file separately, as the old one may hold fewer
    // conferences. If the old file ends before the record does, the new record stays.
    const std::size_t old_app = DoorUserLayoutOf(*old).app, app = DoorUserLayoutOf(image).app;
    if (old_app + hostsim::kAppRecordSize <= old->size())
      image.replace(app, hostsim::kAppRecordSize, old->substr(old_app, hostsim::kAppRecordSize));
  }
  WriteBytes(path, image);
}

// Letters and digits of the name, upper case, at most eight.
std::string BaseName(const std::string& name) {
  // "Sysop Talk 2" gives SYSOPTAL; a name of punctuation alone gives an empty string, which the
  // user of this function must replace.
  std::string base;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 8)
      base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

bool TakenCaseBlind(const std::string& dir, const std::string& name) {
  // The name must come in upper case, as only the file names are folded. Stems are compared, so a
  // file with any extension takes the name. A directory that cannot be opened counts as having
  // none taken.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string file = e.path().stem().string();
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::toupper(c); });
    if (file == name) return true;
  }
  return false;
}

}  // namespace

int MinuteNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 60 + tm.tm_min;
}

void WriteSampleCaller(const std::string& dir, const SampleOptions& o, bool keep_door_state) {
  DoorInfoDesc info;
  info.ConnectSpeed = o.Local ? "Local" : std::to_string(kConnectRate);
  info.PortRate = kPortRate;
  info.Graphics = o.Graphics;
  info.FirstName = kFirstName;
  info.UserName = kCallerName;
  info.UserRecordNumber = kCallerRecord;
  info.MinutesAllowed = kMinutesAllowed;
  info.MinutesBefore = kMinutesBefore;
  info.LogonMinute = static_cast<std::int16_t>(o.LogonMinute);
  // Minute 600 becomes "10:00", five characters and the closing zero.
  char logon[8];
  std::snprintf(logon, sizeof logon, "%02d:%02d", o.LogonMinute / 60 % 24, o.LogonMinute % 60);
  info.LogonTime = logon;
  WriteBytes(NodeFile(dir, "PCBOARD.SYS"), DoorInfoRecord(info));
  WriteDoorUser(dir, o, keep_door_state);
}

int AddSampleConference(const std::string& dir, const std::string& name) {
  // The name is checked before any file is read or written, so a refused name leaves the node as
  // it was.
  if (name.empty() || name.size() > kMaxConferenceName ||
      std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c > 0x7E; }))
    throw std::runtime_error("the conference name \"" + name + "\" must be 1 to 14 printable characters");
  Bytes data = ConferenceDataBytes(dir);
  const std::size_t size = GetU16(data, 0);
  // Conferences are numbered from 0 by their place in the file, so the present count is the new
  // one's number.
  const int number = ConferencesIn(data);
  // Takes off the padding of a stored name and folds case, so that a stored "Main Board" with four
  // bytes of padding matches "MAIN BOARD" typed by the user.
  auto folded = [](std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
  };
  for (int k = 0; k < number; ++k)
    if (folded(data.substr(2 + static_cast<std::size_t>(k) * size, kMaxConferenceName)) == folded(name))
      throw std::runtime_error("conference " + std::to_string(k) + " is already named " + name);

  // A base file of its own, never one another conference uses.
  const std::string base_dir = Native(dir, kBaseDir);
  // The number replaces the end of a long stem to stay within eight characters: if PROGRAMM is
  // taken, PROGRAM2 is tried, and the tenth try is PROGRA10.
  const std::string stem = BaseName(name).empty() ? "CONF" : BaseName(name);
  std::string base = stem;
  for (int n = 2; TakenCaseBlind(base_dir, base); ++n) {
    const std::string suffix = std::to_string(n);
    base = stem.substr(0, 8 - suffix.size()) + suffix;
  }
  SimConference conference;
  conference.Name = name;
  conference.MessagePath = kBaseDir + base;
  conference.UploadDir = kUploadListing;
  conference.BulletinList = kBulletinList;
  conference.DirList = kDirList;
  // The message base is written before the conference data names it, so the data file does not
  // point to a base that is still to come.
  WriteMessageBase(Native(dir, conference.MessagePath), SimBase{});
  data.resize(2 + static_cast<std::size_t>(number) * size);  // a torn last record is dropped
  // ConferenceDataFile returns a whole file; its two-byte header is cut off, since the data
  // already has one. The existing record size is passed so that the new record lines up with the
  // old ones.
  data += ConferenceDataFile({conference}, static_cast<int>(size)).substr(2);
  WriteBytes(ConferenceDataPath(dir), data);
  // Runs after the data file is saved, because the number of entries is read back from disk.
  WriteDoorUser(dir, SampleOptions{}, true);
  return number;
}

}  // namespace satchel::sample
