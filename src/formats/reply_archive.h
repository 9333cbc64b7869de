// The reply packet's archive, read by the door itself: only the files the
// import reads are taken out, and never more bytes than the limit, however
// the archive describes its members.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace satchel {

enum class ArchiveUnpack {
  Done,        // every wanted member there is was written whole
  TooLarge,    // the wanted members hold more than the limit
  Unreadable,  // not an archive of a kind read here, or damaged
};

// Writes each regular-file member of `archive` whose name, without its
// path and in any case, is one of `names` into native_dir under that name
// as given (upper case), mode 0600; a later member of the same name
// replaces an earlier one. The bytes of every regular-file member are
// counted as they are read, written or not, and at most `limit` may be
// read in all: the member that goes past it is cut there and TooLarge
// returned. A wanted member that cannot be read whole is removed again.
ArchiveUnpack UnpackNamedMembers(const platform::File& archive, const std::string& native_dir,
                                 std::span<const std::string> names, long long limit);

}  // namespace satchel
