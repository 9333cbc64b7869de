// A reply the import does not store, and the table line that says so in
// its place: the reasons and their texts in one table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reply/import_screen.h"
#include "session/session.h"

namespace satchel {

enum class SkipReason {
  MayNotPost,             // a conference of this BBS the caller may not use
  ConferenceUnavailable,  // no such conference on this BBS
  TooLong,                // more text blocks than a host message holds
  BaseDamaged,
  BaseFull,
  BaseLocked,
  WriteFailed,
  AlreadyStored,          // the same reply is in the base from an earlier upload
};

// "not stored: ...", shown in the Subject column.
std::string_view SkipReasonText(SkipReason reason);
// The reason in a few words, for the list after the total.
std::string_view SkipReasonShort(SkipReason reason);

// Conference c's name as the import's table shows it: 25 characters.
std::string ImportConferenceName(const Session& s, long long conference);
// The conference column of a reply's line: the name as stored (25
// characters), or "#N" for a number this BBS does not have.
std::string ImportConferenceColumn(const Session& s, long long conference);

// The lines of a table line with a result where the Subject goes: the
// result in the Subject column when the line stays within kLineWidth,
// else the columns alone and the result on lines of its own, indented.
std::vector<std::string> ResultLines(std::string_view conference_column, std::string_view to,
                                     std::string_view result);

// A line of the table with a result where the Subject goes: the
// conference column and To as a stored reply's line has them, the result
// in the table's colour, or in the warning colour when it is a refusal.
void ShowResultLine(Session& s, ImportScreen& screen, std::string_view conference_column, std::string_view to, std::string_view result,
                    bool refused);

// The line of one reply not stored, the reason as a refusal, kept for the
// list after the total.
void ShowSkippedReply(Session& s, ImportScreen& screen, long long conference, std::string_view to, std::string_view subject,
                      SkipReason reason);

}  // namespace satchel
