// Whole seconds of the day and whole minutes: time left, warnings, credit.
#pragma once

#include <string_view>

#include <cstdint>

#include "session/session.h"

namespace satchel {

std::int32_t SecondsNow(Session& s);  // 0..86399
void UpdateMinutes(Session& s);
void CheckTimeLimit(Session& s);
void CreditShellTime(Session& s);
int MinutesUsed(Session& s);
// "(N left) " after `before`, in red and green with graphics on.
void ShowTimeLeft(Session& s, std::string_view before);
// The second start-up waits for, so that "Initializing..." stays up about
// one second: SecondsNow + 1, less 86400 when above 86400.
std::int32_t ReadySecond(Session& s);

}  // namespace satchel
