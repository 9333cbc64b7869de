// Writers of the door configuration file, PCBOARD.SYS and USERS.SYS, and
// the reader of what the door leaves in USERS.SYS.
#include "mkbbs/sim_door_files.h"

#include <stdexcept>

namespace satchel::hostsim {

// A value is known only by its line number, so the order here is the format. Eighteen single
// values come first, then six rate limits, the archiver count, three lines per archiver, the two
// local paths and the tagline: 31 lines with one archiver. An empty value still takes its line,
// and a value must not contain a line break.
std::string DoorConfigText(const DoorConfigDesc& d) {
  std::vector<std::string> lines{d.BbsId,         d.BbsCity,          d.BbsPhone,
                                 d.BbsName,       d.SysopName,        d.NodeDirectory,
                                 d.WorkDirectory, d.UseSwapping,      d.PostTransferCommand,
                                 d.Ignored,       d.NewFilesAllowed,  d.NewFilesScanOption,
                                 d.ProtocolListPath, d.ReplyImportOption, d.WelcomeFile,
                                 d.NewsFile,      d.GoodbyeFile,      d.NodeNumber};
  for (int i = 0; i < 6; ++i)
    lines.push_back(i < static_cast<int>(d.RateLimits.size()) ? d.RateLimits[i] : "0");
  // The count tells a reader how many groups of three lines to take before the local paths.
  lines.push_back(std::to_string(d.Archivers.size()));
  for (const auto& a : d.Archivers) {
    lines.push_back(a.name);
    lines.push_back(a.unpack);
    lines.push_back(a.pack);
  }
  lines.push_back(d.LocalUploadPath);
  lines.push_back(d.LocalDownloadPath);
  lines.push_back(d.Tagline);
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// 1-based byte positions of PCBOARD.SYS, as the door reads them.
Bytes DoorInfoRecord(const DoorInfoDesc& d) {
  // Positions not written below stay spaces.
  Bytes r(kDoorInfoSize, ' ');
  // put takes 1-based positions, while PutI16 and r[] take 0-based offsets. PutI16 at 23 therefore
  // fills positions 24 and 25, right before the first name at 26.
  auto put = [&](int pos, std::string_view text, int width) { PutField(r, pos - 1, text, width); };
  put(1, "-1", 2);                     // display on
  put(3, "0", 2);                      // printer off
  put(5, d.PageBell ? "-1" : " 0", 2);
  put(7, "-1", 2);                     // caller alarm
  put(9, " ", 1);                      // sysop flag
  put(10, "0", 2);                     // error corrected
  put(12, d.Graphics ? "Y" : "N", 1);
  put(13, "A", 1);                     // node chat
  std::string rate = std::to_string(d.PortRate);
  // Right-aligns the rate in five columns: 9600 becomes " 9600". The min keeps the unsigned
  // subtraction from wrapping when the rate has more than five digits.
  put(14, std::string(5 - std::min<std::size_t>(5, rate.size()), ' ') + rate, 5);
  put(19, d.ConnectSpeed, 5);
  PutI16(r, 23, d.UserRecordNumber);
  put(26, d.FirstName, 15);
  PutI16(r, 52, d.LogonMinute);
  PutI16(r, 54, d.MinutesBefore);
  put(57, d.LogonTime, 5);
  PutI16(r, 78, 0);                    // credit minutes
  put(81, "1", 1);
  put(82, "   ", 3);
  put(85, d.UserName, 25);
  PutI16(r, 109, d.MinutesAllowed);
  r[125] = d.PortDigit;
  r[128] = static_cast<char>(d.Ansi);
  return r;
}

namespace {

// Counts years from March, so that a leap day is the last day of its year and needs no special
// case. 146097 is the number of days in 400 years, and 719468 moves the origin to 1970-01-01,
// which gives 0.
long long CivilDays(int y, int m, int d) {  // days since 1970-01-01
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

// 1 January 1980 gives 1. Earlier dates are negative: 26, 12, 15 is read as 1926 and gives -19374.
// The range for years 00 to 99 fits the signed 16-bit field in AppRecord.
std::int32_t DoorDayNumber(int yy, int month, int day) {
  return static_cast<std::int32_t>(CivilDays(1900 + yy, month, day) - CivilDays(1979, 12, 31));
}

Bytes AppRecord(const AppRecordDesc& d) {
  Bytes r(kAppRecordSize, ' ');
  auto yn = [](bool on) { return on ? 'Y' : 'N'; };
  PutI16(r, 0, DoorDayNumber(d.VisitYear, d.VisitMonth, d.VisitDay));
  // Needs four bytes, since a day has 86400 seconds; the default of 20:30 is already 73800, more
  // than 16 bits hold.
  PutI32(r, 2, d.VisitSeconds);
  r[6] = yn(d.ReceiveBulletins);
  r[7] = yn(d.ReceiveNewFiles);
  r[8] = yn(d.ReceiveFromYou);
  r[9] = yn(d.IncludeAll);
  r[10] = d.ProtocolLetter;
  PutI16(r, 11, d.TimesEntered);
  PutI16(r, 13, d.PacketsDownloaded);
  PutI16(r, 15, d.PacketsUploaded);
  r[17] = yn(d.OnlyToYou);
  PutI16(r, 18, d.MessagesToday);
  r[20] = d.ArchiverLetter;
  return r;
}

namespace {

// Bits count from the lowest bit of each byte: bit 19 is mask 0x08 in the third byte of the area.
// The OR keeps flags set earlier. A bit past the end of the image throws.
void SetBit(Bytes& image, std::size_t area, long bit) {
  std::size_t at = area + static_cast<std::size_t>(bit / 8);
  if (at >= image.size()) throw std::invalid_argument("door user file: bit outside the bit maps");
  image[at] = static_cast<char>(static_cast<unsigned char>(image[at]) | (1u << (bit % 8)));
}

}  // namespace

Bytes DoorUserFile(const DoorUserDesc& d) {
  // The last conference is stored at offsets 226 and 227, which are bytes 186 and 187 of the fixed
  // record, so 188 bytes are the least that hold it.
  if (d.S < 188) throw std::invalid_argument("door user file: fixed record too short");
  const std::size_t fixed = kDoorUserHeader;
  // Each part starts where the one before it ends. With S 218, N 4, M 5 and B 1 the pointers start
  // at 258, the bit maps at 274 and the application record at 279, and the file has 304 bytes.
  const std::size_t pointers = fixed + d.S;
  const std::size_t bitmaps = pointers + 4 * static_cast<std::size_t>(d.N);
  const std::size_t app = bitmaps + static_cast<std::size_t>(d.M) * d.B;
  Bytes image(app + kAppRecordSize, '\0');

  PutI16(image, 0, 1);  // version
  PutI16(image, 6, d.S);
  PutI16(image, 8, d.N);
  PutI16(image, 10, d.M);
  PutI16(image, 12, d.B);
  PutField(image, 14, "SATCHEL", 15);  // the application's name
  PutI16(image, 31, static_cast<std::int32_t>(kAppRecordSize));
  image[39] = 0;

  // Fixed record: bytes 41.. of the file are offsets 40.. of the image.
  PutField(image, fixed + 0, d.UserName, 25);
  PutField(image, fixed + 25, d.City, 24);
  // Written as the 1-based file position minus one. These count from the start of the file, not
  // from the fixed record.
  image[141 - 1] = static_cast<char>(d.Expert);
  image[142 - 1] = d.ProtocolLetter;
  image[143 - 1] = 0;
  PutI16(image, 146 - 1, d.SecurityLevel);
  image[150 - 1] = static_cast<char>(d.PageLength);
  PutI16(image, 227 - 1, d.LastConference);

  // Conferences without an entry in LastRead get pointer 0, and entries past N are ignored.
  for (int i = 0; i < d.N; ++i)
    PutI32(image, pointers + 4 * i, i < static_cast<int>(d.LastRead.size()) ? d.LastRead[i] : 0);

  // With B 1 the third map starts at bit 16, so the selected flag of conference 3 is bit 19.
  long selected_base = d.SelectedBitBase >= 0 ? d.SelectedBitBase : 2L * 8 * d.B;
  for (int c : d.Registered) SetBit(image, bitmaps, c);
  for (int c : d.Selected) SetBit(image, bitmaps, selected_base + c);

  // A record that was never used is all spaces, not the zero bytes the image was filled with.
  Bytes record = d.App ? AppRecord(*d.App) : Bytes(kAppRecordSize, ' ');
  image.replace(app, kAppRecordSize, record);
  return image;
}

// Repeats the sums of DoorUserFile with the sizes from the file's own header, so the two must
// change together.
DoorUserLayout DoorUserLayoutOf(std::string_view image) {
  std::size_t s = GetU16(image, 6), n = GetU16(image, 8), m = GetU16(image, 10), b = GetU16(image, 12);
  DoorUserLayout l;
  l.pointers = kDoorUserHeader + s;
  l.bitmaps = l.pointers + 4 * n;
  l.app = l.bitmaps + m * b;
  return l;
}

// The file does not record SelectedBitBase, so the selected flags are looked up in the third map
// whatever base the file was written with.
DoorUserConferences ReadDoorUserConferences(std::string_view image) {
  const DoorUserLayout at = DoorUserLayoutOf(image);
  const int n = GetU16(image, 8);
  const long third_map = 2L * 8 * GetU16(image, 12);
  auto bit = [&](long k) { return ((ByteAt(image, at.bitmaps + static_cast<std::size_t>(k / 8)) >> (k % 8)) & 1) != 0; };
  DoorUserConferences c;
  for (int k = 0; k < n; ++k) {
    c.pointers.push_back(GetI32(image, at.pointers + 4 * static_cast<std::size_t>(k)));
    c.registered.push_back(bit(k));
    c.selected.push_back(bit(third_map + k));
  }
  return c;
}

}  // namespace satchel::hostsim
