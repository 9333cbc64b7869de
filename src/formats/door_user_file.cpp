// USERS.SYS: read whole at start-up, changed in place and written back at
// logoff. The door owns only its application record, the pointers, two
// flags per conference, one header byte, one bit of the fixed record and
// bit 25 of the bit maps; every other byte goes back as it was read.
#include "formats/door_user_file.h"

#include <string>

#include "common/bytes.h"
#include "common/startup_error.h"
#include "common/text.h"
#include "platform/files.h"

namespace satchel {

namespace {

// Header, 0-based.
constexpr std::size_t kHeaderSize = 40;
// S, N, M and B are 16-bit numbers, and together they fix where every area after the header
// starts.
constexpr std::size_t kRecordSizeAt = 6;    // S
constexpr std::size_t kConfCountAt = 8;     // N
constexpr std::size_t kMapCountAt = 10;     // M
constexpr std::size_t kMapSizeAt = 12;      // B
constexpr std::size_t kWrittenFlagAt = 39;  // 1 once the door wrote the file

// Fixed user record, as 0-based file offsets.
constexpr std::size_t kExpertAt = 140;
constexpr std::size_t kProtocolAt = 141;
constexpr std::size_t kUserFlagsAt = 142;  // bit 0 set at logoff
constexpr std::size_t kSecurityAt = 145;
constexpr std::size_t kPageLengthAt = 149;
constexpr std::size_t kLastConferenceAt = 226;
// The fixed record must reach the last field the door uses (byte 228).
constexpr int kMinRecordSize = static_cast<int>(kLastConferenceAt + 2 - kHeaderSize);

// Application record, 0-based.
constexpr std::size_t kVisitDateAt = 0;
constexpr std::size_t kVisitTimeAt = 2;
constexpr std::size_t kBulletinsAt = 6;
constexpr std::size_t kNewFilesAt = 7;
constexpr std::size_t kFromYouAt = 8;
constexpr std::size_t kIncludeAllAt = 9;
constexpr std::size_t kProtocolOutAt = 10;
constexpr std::size_t kTimesEnteredAt = 11;
constexpr std::size_t kDownloadedAt = 13;
constexpr std::size_t kUploadedAt = 15;
constexpr std::size_t kOnlyToYouAt = 17;
constexpr std::size_t kMessagesTodayAt = 18;
constexpr std::size_t kArchiverAt = 20;
// Highest choice WriteDoorUserFile stores, as byte 64 + 20 = 84; anything outside 1-20 is written
// as 1.
constexpr int kMaxStoredArchiver = 20;

// The bit the host reads at every logoff; the door gives it no meaning.
constexpr long kHostBit = 25;

constexpr std::int16_t kFirstVisitMessagesToday = 100;

// Byte offsets of the areas that follow the fixed record, worked out from the header alone, so
// reading and writing find the same places.
struct Layout {
  int S = 0, N = 0, M = 0, B = 0;
  std::size_t pointers = 0, bitmaps = 0, app = 0, end = 0;
  long selected_base = 0;  // bit of conference 0's selected flag
};

// The areas follow one another without gaps. With S = 188, N = 10, M = 3 and B = 2, the pointers
// start at 228, the maps at 268 and the application record at 274, and the file must hold 299
// bytes. Negative counts are taken as 0 here, so none turns into a huge unsigned offset before
// CheckLayout rejects it.
Layout LayoutOf(std::string_view image) {
  Layout l;
  l.S = GetI16(image, kRecordSizeAt);
  l.N = GetI16(image, kConfCountAt);
  l.M = GetI16(image, kMapCountAt);
  l.B = GetI16(image, kMapSizeAt);
  l.pointers = kHeaderSize + static_cast<std::size_t>(std::max(l.S, 0));
  l.bitmaps = l.pointers + 4 * static_cast<std::size_t>(std::max(l.N, 0));
  l.app = l.bitmaps + static_cast<std::size_t>(std::max(l.M, 0)) * std::max(l.B, 0);
  l.end = l.app + kAppRecordSize;
  // The selected flags live in the third map at the conference's own bit;
  // with maps of exactly N bits this is bit 2N + k.
  l.selected_base = 2L * l.B * 8;
  return l;
}

// Throws at the first rule broken. Once it returns, the fixed fields, pointers, flags and
// application record all lie inside the image, which the reads and the later in-place writes rely
// on.
void CheckLayout(const std::string& path, std::string_view image, const Layout& l) {
  auto fail = [&](const std::string& why) { throw StartupError{path + ": " + why}; };
  if (image.size() < kHeaderSize)
    fail("the door user file has " + std::to_string(image.size()) + " bytes, fewer than its header");
  if (l.N < 0 || l.N > kMaxConferences)
    fail("the door user file announces " + std::to_string(l.N) + " conferences, outside 0-514");
  if (l.S < kMinRecordSize)
    fail("the door user file's fixed record of " + std::to_string(l.S) + " bytes is shorter than " +
         std::to_string(kMinRecordSize));
  if (l.M < 0 || l.B < 0) fail("the door user file announces a negative bit-map size");
  // Conference k has its flags at bit k of the first and third maps, hence at least three maps of
  // N bits or more: 10 conferences need B = 2, as one byte holds 8 flags. With no conferences the
  // maps may be absent.
  if (l.N > 0 && (l.M < 3 || l.B * 8 < l.N))
    fail("the door user file's " + std::to_string(l.M) + " bit maps of " + std::to_string(l.B) +
         " bytes cannot hold two flags for " + std::to_string(l.N) + " conferences");
  if (image.size() < l.end)
    fail("the door user file has " + std::to_string(image.size()) + " bytes, fewer than the " +
         std::to_string(l.end) + " its header announces");
}

// Bits count from the lowest of each byte: bit 10 is mask 0x04 of the area's byte 1. PutBit uses
// the same order.
bool GetBit(std::string_view image, std::size_t area, long bit) {
  return (ByteAt(image, area + static_cast<std::size_t>(bit / 8)) >> (bit % 8)) & 1;
}

void PutBit(Bytes& image, std::size_t area, long bit, bool on) {
  const std::size_t at = area + static_cast<std::size_t>(bit / 8);
  const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
  const std::uint8_t old = ByteAt(image, at);
  PutByte(image, at, on ? (old | mask) : (old & ~mask));
}

// The state of a caller who has never used the door.
void FirstVisitSettings(CallerState& c) {
  c.LastVisitDate.clear();
  c.LastVisitTime.clear();
  for (Setting* setting : {&c.ReceiveBulletins, &c.ReceiveNewFiles, &c.ReceiveFromYou, &c.OnlyToYou,
                           &c.IncludeAll})
    *setting = LetterToFlag("N");
  c.TimesEntered = c.PacketsDownloaded = c.PacketsUploaded = 0;
  // Stays at 100 for the whole first visit, because the reset for a new day in LoadDoorSettings
  // comes after the first-visit return.
  c.MessagesToday = kFirstVisitMessagesToday;
  c.ArchiverChoice = 1;
}

// Counts years from March, so that a leap day falls at the end of the year; January and February
// belong to the year before. 1 January 1970 becomes year 1969, day 306: era 4, yoe 369, and the
// sum 719468 less the constant gives 0.
long long CivilDays(long long y, int m, int d) {  // days since 1970-01-01
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round the 400-year era
  // down.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// 3651, so that 1 January 1980 is day number 1.
const long long kDayZero = CivilDays(1979, 12, 31);

}  // namespace

// Only a capital Y counts as on; a lower-case y or empty text gives No.
Setting LetterToFlag(std::string_view text) {
  if (!text.empty() && text[0] == 'Y') return Setting{true, "Yes"};
  return Setting{false, "No"};
}

char FlagToLetter(bool on) { return on ? 'Y' : 'N'; }

// Years 00 to 79 give negative numbers, down to -29218 for 1 January 1900, and 99 ends at 7305, so
// the result fits 16 bits.
std::int16_t DayNumber(int yy, int month, int day) {
  return static_cast<std::int16_t>(CivilDays(1900 + yy, month, day) - kDayZero);
}

// Day number 1 gives z = 723120, era 4, yoe 379, doy 306 and mp 10, which is 1 January 1980:
// 800101.
std::string DateOfDayNumber(std::int16_t day_number) {
  // Inverse of CivilDays (days since 1970-01-01 to a civil date).
  long long z = kDayZero + day_number + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  return TwoDigits(y) + TwoDigits(m) + TwoDigits(d);
}

std::string DateStamp(const platform::CalendarDate& date) {
  return TwoDigits(date.year) + TwoDigits(date.month) + TwoDigits(date.day);
}

// A record shorter than 25 bytes is padded with blanks, so an empty one reads as a first visit.
// The return value is true only when a stored archiver choice had to be replaced.
ArchiverUnknown LoadDoorSettings(CallerState& c, std::string_view stored, const DoorUserContext& context) {
  Bytes record(stored.substr(0, kAppRecordSize));
  record.resize(kAppRecordSize, ' ');
  const char first = record[kBulletinsAt];
  // WriteDoorUserFile puts Y or N in this byte, so a zero or a blank marks a record the door has
  // not filled in.
  if (first == '\0' || first == ' ') {
    FirstVisitSettings(c);
    return false;
  }
  c.LastVisitDate = DateOfDayNumber(GetI16(record, kVisitDateAt));
  // Seconds since midnight, shown without the seconds: 45296 becomes 12:34.
  const std::int32_t seconds = GetI32(record, kVisitTimeAt);
  c.LastVisitTime = TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60);

  c.ReceiveBulletins = LetterToFlag(record.substr(kBulletinsAt, 1));
  c.ReceiveNewFiles = LetterToFlag(record.substr(kNewFilesAt, 1));
  c.ReceiveFromYou = LetterToFlag(record.substr(kFromYouAt, 1));
  c.IncludeAll = LetterToFlag(record.substr(kIncludeAllAt, 1));
  c.OnlyToYou = LetterToFlag(record.substr(kOnlyToYouAt, 1));

  // Counts the present visit; the raised number is what goes back to the file at logoff.
  c.TimesEntered = static_cast<std::int16_t>(GetI16(record, kTimesEnteredAt) + 1);
  c.PacketsDownloaded = GetI16(record, kDownloadedAt);
  c.PacketsUploaded = GetI16(record, kUploadedAt);
  c.MessagesToday = GetI16(record, kMessagesTodayAt);

  // Needs LastVisitDate decoded above and the stored count already loaded, since it overrides that
  // count.
  if (context.today != c.LastVisitDate) c.MessagesToday = 0;
  // The choice is stored as a letter, A for 1: byte 67 is choice 3. The table may have shrunk
  // since, hence the check against archiver_count.
  c.ArchiverChoice = ByteAt(record, kArchiverAt) - 64;
  if (c.ArchiverChoice >= 1 && c.ArchiverChoice <= context.archiver_count) return false;
  c.ArchiverChoice = 1;
  return true;
}

// The layout is checked before c or host is touched, so a rejected file leaves both as they were.
ArchiverUnknown ReadDoorUserFile(const std::string& path, const DoorUserContext& context, CallerState& c,
                                 HostState& host) {
  std::optional<std::string> read = platform::ReadWholeFile(path);
  if (!read) throw StartupError{path + ": the door user file cannot be opened" + platform::FailureNote(path)};
  const Bytes& image = *read;
  const Layout l = LayoutOf(image);
  CheckLayout(path, image, l);

  c.DoorUserImage = image;
  c.RecordSize = l.S;
  c.ConferenceCount = l.N;
  c.BitMapCount = l.M;
  c.BitMapSize = l.B;
  host.ConferenceCount = l.N;

  // A stored 1 becomes -1 and 0 stays 0.
  c.ExpertMode = static_cast<std::int16_t>(-ByteAt(image, kExpertAt));
  c.ProtocolLetter = GetField(image, kProtocolAt, 1);
  c.SecurityLevel = GetI16(image, kSecurityAt);
  c.PageLength = ByteAt(image, kPageLengthAt);
  // The file counts conferences from 0 and CurrentConference from 1.
  c.CurrentConference = GetI16(image, kLastConferenceAt) + 1;

  // Pointers are indexed from 1, while the flags below are indexed from 0. ConfLastRead is the
  // copy that WriteDoorUserFile puts back.
  for (int i = 1; i <= l.N; ++i) {
    const std::int32_t pointer = GetI32(image, l.pointers + 4 * static_cast<std::size_t>(i - 1));
    host.ConfLastRead[i] = pointer;
    host.ConfLastReadSaved[i] = pointer;
  }
  for (int k = 0; k < l.N; ++k) {
    host.ConfRegistered[k] = GetBit(image, l.bitmaps, k);
    host.ConfSelected[k] = GetBit(image, l.bitmaps, l.selected_base + k);
  }

  const std::string_view record = std::string_view(image).substr(l.app, kAppRecordSize);
  // A valid choice is stored as 65 or more, so a lower byte means there are no settings to load.
  if (ByteAt(record, kArchiverAt) > 64) return LoadDoorSettings(c, record, context);
  FirstVisitSettings(c);
  return false;
}

bool WriteDoorUserFile(const std::string& path, CallerState& c, const HostState& host,
                       const platform::CalendarDate& today, std::int32_t second_of_day) {
  // A reference: the changes below are made in the caller's own copy of the file, even if the
  // write then fails.
  Bytes& image = c.DoorUserImage;
  // Nothing was read (the start-up stopped): nothing may be written.
  if (image.size() < kHeaderSize) return false;
  const Layout l = LayoutOf(image);

  // Built afresh from blanks, so bytes 21-24, which no field uses, go out as spaces whatever they
  // held.
  Bytes record(kAppRecordSize, ' ');
  PutI16(record, kVisitDateAt, DayNumber(today.year % 100, today.month, today.day));
  PutI32(record, kVisitTimeAt, second_of_day);
  record[kBulletinsAt] = FlagToLetter(c.ReceiveBulletins);
  record[kNewFilesAt] = FlagToLetter(c.ReceiveNewFiles);
  record[kFromYouAt] = FlagToLetter(c.ReceiveFromYou);
  record[kIncludeAllAt] = FlagToLetter(c.IncludeAll);
  // Written only: at start-up the letter comes from the fixed record, not from here.
  record[kProtocolOutAt] = c.ProtocolLetter.empty() ? ' ' : c.ProtocolLetter[0];
  PutI16(record, kTimesEnteredAt, c.TimesEntered);
  PutI16(record, kDownloadedAt, c.PacketsDownloaded);
  PutI16(record, kUploadedAt, c.PacketsUploaded);
  record[kOnlyToYouAt] = FlagToLetter(c.OnlyToYou);
  PutI16(record, kMessagesTodayAt, c.MessagesToday);
  int choice = c.ArchiverChoice;
  if (choice < 1 || choice > kMaxStoredArchiver) choice = 1;
  record[kArchiverAt] = static_cast<char>(64 + choice);
  // Replaces 25 bytes with 25, so the image keeps its length and the offsets in l stay valid.
  image.replace(l.app, kAppRecordSize, record);

  for (int i = 1; i <= l.N; ++i)
    PutI32(image, l.pointers + 4 * static_cast<std::size_t>(i - 1), host.ConfLastRead[i]);
  for (int k = 0; k < l.N; ++k) {
    PutBit(image, l.bitmaps, k, host.ConfRegistered[k]);
    PutBit(image, l.bitmaps, l.selected_base + k, host.ConfSelected[k]);
  }
  // Bit 25 is set for the host, except where it is a conference's own
  // registration flag: setting that would register the caller there.
  if (kHostBit >= l.N && kHostBit < 8L * l.M * l.B) PutBit(image, l.bitmaps, kHostBit, true);

  // Sets bit 0 and keeps the other seven bits as they were read.
  PutByte(image, kUserFlagsAt, ByteAt(image, kUserFlagsAt) | 1);
  PutByte(image, kWrittenFlagAt, 1);

  // The existing file is opened first; Create is tried only when that fails.
  platform::File file;
  if (!file.Open(path, platform::File::Mode::ReadWrite) && !file.Open(path, platform::File::Mode::Create))
    return false;
  return file.WriteAt(0, image);
}

}  // namespace satchel
