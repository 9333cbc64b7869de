// The conference selection screen: which conferences go into packets, and
// the last-read pointer of a conference just selected.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/session.h"

namespace satchel {

inline constexpr int kRowsPerPage = 15;
inline constexpr int kEntriesPerPage = 2 * kRowsPerPage;

void ConferenceSelectScreen(Session& s);

// The number an answer begins with: an optional sign and the digits that
// follow, 0 when there are none. Held to the 32-bit range, since a line sent
// whole may be longer than the prompt allows.
std::int32_t NumericValue(std::string_view answer);

// Pages of 30 entries for n listed conferences; an empty list still has the
// one page that carries the prompt.
int PageCount(int n);

}  // namespace satchel
