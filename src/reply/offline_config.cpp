// Control messages and TODOOR.EXT: the same flags and pointers that the
// conference screen changes, saved to USERS.SYS at logoff like its changes.
#include "reply/offline_config.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/bytes.h"
#include "formats/packet_names.h"
#include "formats/todoor_ext.h"
#include "host/conference_table.h"
#include "platform/files.h"
#include "reply/reply_runs.h"
#include "reply/skipped_reply.h"

namespace satchel {

namespace {

constexpr char kAdded[] = "added to your packets";
constexpr char kDropped[] = "dropped from your packets";

// Why a conference number as the caller wrote it changes nothing, or
// nullptr when that conference may be changed.
const char* RefusalOf(const Session& s, NumberRead number, long long conference) {
  if (number == NumberRead::NotANumber) return "not a conference number";
  if (number == NumberRead::Negative || conference >= s.host.ConferenceCount || conference >= kConfSlots)
    return "no such conference";
  if (!ImportMayUse(s, conference)) return "you may not use this conference";
  return nullptr;
}

// The conference column: the name, or what the caller wrote.
std::string Column(const Session& s, NumberRead number, long long conference, std::string_view written) {
  if (number == NumberRead::Good) return ImportConferenceColumn(s, conference);
  return "#" + std::string(TrimmedView(written));
}

void Select(Session& s, long long conference, bool on) {
  const auto c = static_cast<std::size_t>(conference);
  s.host.ConfSelected[c] = on;
  // As the scan before the conference screen marks a usable conference.
  if (on) s.host.ConfRegistered[c] = true;
}

// The pointer held to the base's Low - 1 .. High; the one it was set to.
std::int32_t ResetPointer(Session& s, long long conference, long long message) {
  HostState& h = s.host;
  const auto element = static_cast<std::size_t>(conference) + 1;
  if (element >= h.ConfHighMsg.size() || element >= h.ConfLowMsg.size()) return h.ConfLastRead[element];
  if (h.ConfHighMsg[element] < 1) ReadMessageRange(h, static_cast<int>(element));
  const long long low = std::max<long long>(0, static_cast<long long>(h.ConfLowMsg[element]) - 1);
  const long long high = std::max<long long>(low, h.ConfHighMsg[element]);
  h.ConfLastRead[element] = static_cast<std::int32_t>(std::clamp(message, low, high));
  return h.ConfLastRead[element];
}

}  // namespace

void CarryOutControlMessage(Session& s, ImportScreen& screen, const ControlCommand& command,
                            std::string_view to, std::string_view conference_field) {
  using Kind = ControlCommand::Kind;
  const std::string column = Column(s, command.conference_number, command.conference, conference_field);
  auto show = [&](std::string_view result, bool refused) { ShowResultLine(s, screen, column, to, result, refused); };
  if (command.kind == Kind::Unknown) {
    show("unknown command", true);
    return;
  }
  const std::string word = command.kind == Kind::Add ? "ADD" : command.kind == Kind::Drop ? "DROP" : "RESET";
  const char* refusal = RefusalOf(s, command.conference_number, command.conference);
  if (refusal == nullptr && command.kind == Kind::Reset) {
    if (command.message_number == NumberRead::NotANumber) refusal = "no message number on its first line";
    if (command.message_number == NumberRead::Negative) refusal = "a negative message number";
  }
  if (refusal != nullptr) {
    show(word + ": refused: " + refusal, true);
    return;
  }
  switch (command.kind) {
    case Kind::Add:
      Select(s, command.conference, true);
      show(word + ": " + kAdded, false);
      break;
    case Kind::Drop:
      Select(s, command.conference, false);
      show(word + ": " + kDropped, false);
      break;
    default:
      show(word + ": last read set to " + std::to_string(ResetPointer(s, command.conference, command.message)),
           false);
      break;
  }
}

void CarryOutToDoorFile(Session& s, ImportScreen& screen) {
  platform::File file;
  if (s.config.WorkDirectory.empty() || !file.OpenUntrusted(InDirectory(s.config.WorkDirectory, kToDoorName))) return;
  const std::string text = file.ReadAt(0, kToDoorLimit + 1);
  file.Close();
  for (const AreaRequest& r : ReadToDoorText(text)) {
    const std::string flag(1, r.flag);
    const std::string column = Column(s, r.number, r.conference, r.written);
    const char* refusal = RefusalOf(s, r.number, r.conference);
    if (refusal != nullptr) {
      ShowResultLine(s, screen, column, kToDoorName, flag + ": refused: " + refusal, true);
      continue;
    }
    const bool select = r.action == AreaRequest::Action::Select;
    Select(s, r.conference, select);
    // The door has no personal-only packets per conference: p and g take it all.
    const std::string result = !select ? kDropped : r.flag == 'a' ? kAdded : std::string(kAdded) + " with all its mail";
    ShowResultLine(s, screen, column, kToDoorName, flag + ": " + result, false);
  }
}

}  // namespace satchel
