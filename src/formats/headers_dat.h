// HEADERS.DAT beside a reply file: a section per message, named by the
// byte offset of its header block in lower-case hex, of "Name: value"
// lines carrying fields longer than a QWK header holds. The door keeps the
// To and Subject, and the conference a section says it belongs to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace satchel {

inline constexpr char kHeadersDatName[] = "HEADERS.DAT";

struct HeadersDatFields {
  std::optional<std::string> to, subject;
  std::optional<long long> conference;
};

// By header offset. Names compare case-blind; unknown names, lines outside
// a section and sections not named by a hex number are passed over.
std::map<long long, HeadersDatFields> ReadHeadersDat(std::string_view text);

}  // namespace satchel
