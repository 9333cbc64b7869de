// The names of a QWK packet's files in the work directory.
#pragma once

#include <string>
#include <string_view>

#include "common/text.h"

namespace satchel {

inline constexpr char kMessagesFileName[] = "MESSAGES.DAT";
inline constexpr char kControlFileName[] = "CONTROL.DAT";
inline constexpr char kPersonalIndexName[] = "PERSONAL.NDX";
inline constexpr char kNewFilesName[] = "NEWFILES.DAT";
inline constexpr char kDoorIdName[] = "DOOR.ID";
inline constexpr char kToReaderName[] = "TOREADER.EXT";

}  // namespace satchel
