// The line of a reply the import does not store.
#include "reply/skipped_reply.h"

#include <array>
#include <utility>

#include "common/bytes.h"
#include "reply/import_table.h"
#include "reply/reply_runs.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr std::size_t kColumnWidth = 25;
constexpr TextColour kWarningColour = TextColour::Red;

constexpr std::array<std::pair<SkipReason, std::string_view>, 7> kReasons = {{
    {SkipReason::MayNotPost, "not stored: you may not post in this conference"},
    {SkipReason::ConferenceUnavailable, "not stored: conference unavailable"},
    {SkipReason::TooLong, "not stored: too long"},
    {SkipReason::BaseDamaged, "not stored: base damaged"},
    {SkipReason::BaseFull, "not stored: base full"},
    {SkipReason::BaseLocked, "not stored: base locked by another node"},
    {SkipReason::WriteFailed, "not stored: the base could not be written"},
}};

}  // namespace

std::string_view SkipReasonText(SkipReason reason) {
  for (const auto& [r, text] : kReasons)
    if (r == reason) return text;
  return "not stored";
}

std::string ImportConferenceColumn(const Session& s, long long conference) {
  if (conference >= 0 && conference < s.host.ConferenceCount) return ImportConferenceName(s, conference);
  return PadField("#" + std::to_string(conference), kColumnWidth);
}

void ShowResultLine(Session& s, std::string_view conference_column, std::string_view to, std::string_view result,
                    bool refused) {
  SetColour(s, kImportTableColour);
  PrintText(s, PadField(conference_column, kColumnWidth) + "  ");
  PrintShown(s, PadField(to, kColumnWidth));  // the caller's
  PrintText(s, "  ");
  if (refused) SetColour(s, kWarningColour);
  PrintLine(s, result);
}

void ShowSkippedReply(Session& s, long long conference, std::string_view to, SkipReason reason) {
  ShowResultLine(s, ImportConferenceColumn(s, conference), to, SkipReasonText(reason), true);
  ++s.reply.NotStoredCount;
}

}  // namespace satchel
