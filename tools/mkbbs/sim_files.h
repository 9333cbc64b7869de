// The host imitation's file helpers: DOS paths placed under a directory that
// stands for drive C, whole-file writes and reads, and file times.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace satchel::hostsim {

// "C:\BBS\NODE1\PCBOARD.SYS" under drive_c "/tmp/x" -> "/tmp/x/BBS/NODE1/PCBOARD.SYS".
// A path without a drive letter is taken as native and returned unchanged.
std::string Native(std::string_view drive_c, std::string_view dos_path);

// Writes the bytes, creating missing parent directories. Throws
// std::runtime_error naming the path when the file cannot be written.
void WriteBytes(const std::string& native_path, std::string_view bytes);
std::optional<Bytes> ReadBytes(const std::string& native_path);
void MakeDirectory(const std::string& native_path);
// Sets the file's modification time (local time of the given fields).
void SetFileTime(const std::string& native_path, int year, int month, int day, int hour, int minute);

// Text lines each ended by CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines);

}  // namespace satchel::hostsim
