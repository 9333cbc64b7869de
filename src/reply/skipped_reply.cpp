// The line of a reply the import does not store.
#include "reply/skipped_reply.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "common/bytes.h"
#include "common/text.h"
#include "reply/import_pages.h"
#include "reply/import_table.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// Turns a refused reply into its table line and a remembered entry. The reason picks a long text
// for the line and a short one for the list; the line is built as plain strings first, then
// printed in pieces so that the columns and the result can differ in colour. The screen object
// carries the state between calls: its quiet flag, its line count and the list of replies not
// stored.
constexpr std::size_t kColumnWidth = 25;
// A result on a line of its own starts under the To column.
constexpr std::size_t kResultIndent = kColumnWidth + 2;
constexpr TextColour kWarningColour = TextColour::Red;

// Each reason: its table text, and its few words for the list.
constexpr std::array<std::tuple<SkipReason, std::string_view, std::string_view>, 8> kReasons = {{
    {SkipReason::MayNotPost, "not stored: you may not post in this conference", "may not post"},
    {SkipReason::ConferenceUnavailable, "not stored: conference unavailable", "no such conference"},
    {SkipReason::TooLong, "not stored: too long", "too long"},
    {SkipReason::BaseDamaged, "not stored: base damaged", "base damaged"},
    {SkipReason::BaseFull, "not stored: base full", "base full"},
    {SkipReason::BaseLocked, "not stored: base locked by another node", "base locked"},
    {SkipReason::WriteFailed, "not stored: the base could not be written", "base not written"},
    {SkipReason::AlreadyStored, "not stored: already stored", "already stored"},
}};

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string_view SkipReasonText(SkipReason reason) {
  for (const auto& [r, text, brief] : kReasons)
    if (r == reason) return text;
  // Reached only by a reason without a row in kReasons, so a new SkipReason needs a row there and
  // a larger array size.
  return "not stored";
}

std::string_view SkipReasonShort(SkipReason reason) {
  for (const auto& [r, text, brief] : kReasons)
    if (r == reason) return brief;
  return "not stored";
}

std::string ImportConferenceName(const Session& s, long long conference) {
  const ConferenceEntry* entry = ConferenceAt(s.host, conference);
  // A conference without an entry gives 25 blanks, which keeps the To column in place.
  return PadField(entry != nullptr ? entry->ConfName : std::string(), kColumnWidth);
}

std::string ImportConferenceColumn(const Session& s, long long conference) {
  // Valid numbers run from 0 to ConferenceCount - 1; with 50 conferences, 50 shows as "#50" and -1
  // as "#-1".
  if (conference >= 0 && conference < s.host.ConferenceCount) return ImportConferenceName(s, conference);
  return PadField("#" + std::to_string(conference), kColumnWidth);
}

std::vector<std::string> ResultLines(std::string_view conference_column, std::string_view to,
                                     std::string_view result) {
  const std::string columns = PadField(conference_column, kColumnWidth) + "  " + PadField(to, kColumnWidth) + "  ";
  // The columns take 25 + 2 + 25 + 2 = 54 characters, so "not stored: too long", 20 more, needs a
  // line of 74.
  if (columns.size() + result.size() <= kLineWidth) return {columns + std::string(result)};
  std::vector<std::string> lines{TrimmedRight(columns)};
  for (const std::string& piece : WrapWords(result, kLineWidth - kResultIndent))
    lines.push_back(std::string(kResultIndent, ' ') + piece);
  return lines;
}

void ShowResultLine(Session& s, ImportScreen& screen, std::string_view conference_column, std::string_view to,
                    std::string_view result, bool refused) {
  // Nothing is printed or counted, but ShowSkippedReply still records the reply.
  if (screen.quiet) return;
  const std::vector<std::string> lines = ResultLines(conference_column, to, result);
  // The first line: the conference column, then To, which the caller wrote.
  const std::string_view first = lines.front();
  // A wrapped result's first line has lost its trailing blanks and may end before the To column:
  // with an empty To and the name "Main" it is 4 long. Unclamped, substr would throw at 27.
  const std::size_t to_at = std::min(first.size(), kResultIndent);
  const std::size_t to_end = std::min(first.size(), kResultIndent + kColumnWidth);
  SetColour(s, kImportTableColour);
  PrintText(s, first.substr(0, to_at));
  PrintShown(s, first.substr(to_at, to_end - to_at));
  if (lines.size() == 1) {
    PrintText(s, first.substr(to_end, 2));
    // Changed only after the columns are out, so they keep the table's colour; the next call sets
    // that again itself.
    if (refused) SetColour(s, kWarningColour);
    PrintLine(s, first.substr(std::min(first.size(), to_end + 2)));
  } else {
    PrintLine(s, "");
    if (refused) SetColour(s, kWarningColour);
    for (std::size_t i = 1; i < lines.size(); ++i) PrintLine(s, lines[i]);
  }
  // Counts the rows really printed: a result wrapped into two pieces makes three.
  CountImportLines(s, screen, static_cast<int>(lines.size()));
}

void ShowSkippedReply(Session& s, ImportScreen& screen, long long conference, std::string_view to,
                      std::string_view subject, SkipReason reason) {
  ShowResultLine(s, screen, ImportConferenceColumn(s, conference), to, SkipReasonText(reason), true);
  screen.not_stored.push_back({conference, TrimField(to), TrimField(subject), std::string(SkipReasonShort(reason))});
}

}  // namespace satchel
