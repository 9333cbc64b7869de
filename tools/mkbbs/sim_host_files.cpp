// Writers and readers of the host's configuration, conference and user files.
#include "mkbbs/sim_host_files.h"

#include <cctype>
#include <map>

#include "mkbbs/sim_files.h"

namespace satchel::hostsim {

std::string HostDatText(const HostDatDesc& d) {
  std::string out;
  for (int n = 1; n <= d.LineCount; ++n) {
    std::string line = "0";
    if (n == 1) line = "PCBoard data file, imitated for Satchel";
    if (n == 28) line = d.UserIndexDir;
    if (n == 29) line = d.UsersFilePath;
    if (n == 30) line = d.CallerLogPath;
    if (n == 31) line = d.ConferenceDataPath;
    if (n == 90) line = d.NetworkFlag;
    if (n == 91) line = d.NodeNumber;
    if (n == 180) line = d.UsersInfoPath;
    // Comes last so that an entry in Lines replaces even the settings above.
    if (auto it = d.Lines.find(n); it != d.Lines.end()) line = it->second;
    out += line + "\r\n";
  }
  return out;
}

// The file starts with the record size in two bytes, and record c follows at 2 + c * record_size.
// No record carries its number, so the order of confs decides it.
Bytes ConferenceDataFile(const std::vector<SimConference>& confs, int record_size, bool pad_with_nul) {
  Bytes out;
  PutI16(out, 0, record_size);
  for (std::size_t c = 0; c < confs.size(); ++c) {
    const SimConference& conf = confs[c];
    Bytes r(static_cast<std::size_t>(record_size), '\0');
    auto text = [&](std::size_t off, const std::string& value, std::size_t width) {
      // Cuts long values to the field and pads short ones; a value of full width has no
      // terminator.
      std::string field = value.substr(0, std::min(value.size(), width));
      field.resize(width, pad_with_nul ? '\0' : ' ');
      r.replace(off, width, field);
    };
    text(0, conf.Name, 14);
    r[14] = static_cast<char>(conf.Public);
    r[17] = static_cast<char>(conf.PrivateUploads);
    PutI16(r, 20, conf.RequiredSecurity);
    text(27, conf.MessagePath, 32);
    text(156, conf.UploadDir, 29);
    text(358, conf.BulletinList, 33);
    text(482, conf.DirList, 33);
    // A record_size that ends inside the last field lets replace lengthen the record, and this
    // cuts it back so that the next one starts in the right place.
    r.resize(static_cast<std::size_t>(record_size));
    out += r;
  }
  return out;
}

Bytes NameIndexFile(const std::vector<SimUser>& users) {
  Bytes out;
  for (const auto& u : users) {
    Bytes r(kIndexRecordSize, ' ');
    PutI16(r, 0, u.Record);
    PutField(r, 2, u.Name, 25);
    out += r;
  }
  return out;
}

// Record numbers start at 1 and fix the slot. Users with records 1 and 3 give three slots, the
// second all spaces; a space has bit 4 clear, so UserMailWaiting reads false there. Of two users
// with one number the later wins.
Bytes UsersFile(const std::vector<SimUser>& users) {
  int top = 0;
  for (const auto& u : users) top = std::max<int>(top, u.Record);
  Bytes out(static_cast<std::size_t>(top) * kUserRecordSize, ' ');
  for (const auto& u : users) {
    if (u.Record < 1) continue;
    std::size_t at = static_cast<std::size_t>(u.Record - 1) * kUserRecordSize;
    PutField(out, at, u.Name, 25);
    out[at + 100] = static_cast<char>(u.Flags);
  }
  return out;
}

// Splits the users by the first letter of the name in upper case, keeping their order: "JOHN
// SAMPLE" goes to PCBNDX.J. The prefix is joined as it stands, so it must end in a separator.
// Users with an empty name are left out.
void WriteNameIndexFiles(const std::string& index_prefix, const std::vector<SimUser>& users) {
  std::map<char, std::vector<SimUser>> by_letter;
  for (const auto& u : users) {
    if (u.Name.empty()) continue;
    by_letter[static_cast<char>(std::toupper(static_cast<unsigned char>(u.Name[0])))].push_back(u);
  }
  for (const auto& [letter, list] : by_letter)
    WriteBytes(index_prefix + "PCBNDX." + letter, NameIndexFile(list));
}

// A nonzero T overrides the sum. F 32, K 64 and A 2 give 32 + 64 + 32 = 128.
std::uint32_t ExtendedRecordSize(const ExtendedUserDesc& d) {
  return d.T ? d.T : d.F + d.K + 16u * d.A;
}

// With two applications the header has 16 + 68 = 84 bytes.
std::size_t ExtendedHeaderSize(const ExtendedUserDesc& d) { return 16 + 34 * static_cast<std::size_t>(d.A); }

// Every user record starts as zero bytes, so no conference has mail waiting in a new file.
Bytes ExtendedUserFile(const ExtendedUserDesc& d) {
  std::size_t header = ExtendedHeaderSize(d);
  std::uint32_t t = ExtendedRecordSize(d);
  Bytes out(header + static_cast<std::size_t>(d.Users) * t, '\0');
  PutI16(out, 0, 1);  // version
  PutI16(out, 4, d.F);
  PutI32(out, 6, d.K);
  PutI16(out, 10, d.A);
  PutI32(out, 12, t);
  for (int a = 0; a < d.A; ++a) {
    std::size_t at = 16 + 34 * static_cast<std::size_t>(a);
    PutField(out, at, "APP" + std::to_string(a + 1), 15);
    PutI16(out, at + 15, 16);  // this entry's size in each record
  }
  return out;
}

// Reads the flags byte that UsersFile writes at offset 100; the record number counts from 1.
bool UserMailWaiting(std::string_view users_file, int record) {
  return (ByteAt(users_file, (record - 1) * kUserRecordSize + 100) & 4) != 0;
}

// Takes the sizes from the header. With F 32, A 2 and T 128, record 2 and conference 10 lead to
// byte 84 + 128 + 32 + 1 = 245 and mask 4.
bool ConferenceMailWaiting(std::string_view extended_file, int record, int conference) {
  std::size_t f = GetU16(extended_file, 4);
  std::size_t a = GetU16(extended_file, 10);
  std::size_t t = static_cast<std::uint32_t>(GetI32(extended_file, 12));
  std::size_t at = 16 + 34 * a + static_cast<std::size_t>(record - 1) * t + f + conference / 8;
  return (ByteAt(extended_file, at) & (1u << (conference % 8))) != 0;
}

}  // namespace satchel::hostsim
