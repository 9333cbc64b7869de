// File helpers of the host imitation (ordinary POSIX: this is a tool, not the door).
#include "mkbbs/sim_files.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace satchel::hostsim {

// Each drive letter leads to the same directory, as only the colon is tested. The case of names is
// kept.
std::string Native(std::string_view drive_c, std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return std::string(dos_path);
  std::string rest(dos_path.substr(2));
  for (char& c : rest)
    if (c == '\\') c = '/';
  std::string out(drive_c);
  while (!out.empty() && out.back() == '/') out.pop_back();
  // Trailing slashes of drive_c are gone by now, so exactly one slash joins the parts: "C:NEWS"
  // under "/tmp/x/" gives "/tmp/x/NEWS".
  if (rest.empty() || rest[0] != '/') out += '/';
  return out + rest;
}

// A directory that already exists is no error.
void MakeDirectory(const std::string& native_path) {
  std::error_code ec;
  std::filesystem::create_directories(native_path, ec);
  if (ec) throw std::runtime_error("cannot create directory " + native_path + ": " + ec.message());
}

void WriteBytes(const std::string& native_path, std::string_view bytes) {
  auto parent = std::filesystem::path(native_path).parent_path();
  // A bare file name has no parent and goes to the current directory.
  if (!parent.empty()) MakeDirectory(parent.string());
  std::ofstream out(native_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + native_path);
}

// A file that cannot be opened gives nullopt, an empty one an empty value.
std::optional<Bytes> ReadBytes(const std::string& native_path) {
  std::ifstream in(native_path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void SetFileTime(const std::string& native_path, int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // Lets mktime work out whether daylight saving applies on that date, so the file shows the hour
  // asked for.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // Sets the access time along with the modification time.
  struct timeval times[2] = {{t, 0}, {t, 0}};
  if (utimes(native_path.c_str(), times) != 0)
    throw std::runtime_error("cannot set the time of " + native_path);
}

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace satchel::hostsim
