// The names of a QWK packet's files in the work directory, and the one way
// a name is put into a directory given as a DOS path.
#pragma once

#include <string>
#include <string_view>

namespace satchel {

inline constexpr char kMessagesFileName[] = "MESSAGES.DAT";
inline constexpr char kControlFileName[] = "CONTROL.DAT";
inline constexpr char kPersonalIndexName[] = "PERSONAL.NDX";
inline constexpr char kNewFilesName[] = "NEWFILES.DAT";
inline constexpr char kDoorIdName[] = "DOOR.ID";
inline constexpr char kToReaderName[] = "TOREADER.EXT";

// dir + "\" + name, as a DOS path the file layer maps; no second separator
// after a directory that ends in one or after a bare drive.
inline std::string InDirectory(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  path += name;
  return path;
}

}  // namespace satchel
