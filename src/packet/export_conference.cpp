// The export of one conference from its host message base.
#include "packet/export_conference.h"

#include "common/bytes.h"
#include "common/text.h"
#include "formats/qwk_index.h"
#include "formats/qwk_messages.h"
#include "host/conference_table.h"
#include "host/message_base_range.h"
#include "terminal/caller_keys.h"

namespace satchel {

// Copies the messages of one conference that the caller's settings let through into the open
// packet, with their index records. ExportConference reads the host base over the given range and
// passes each header to SelectMessage, which applies IsPrivateStatus as its last test. The counts
// and flags that come back tell the scan whether to move the read pointer, go on or stop; nothing
// here moves the pointer itself.
bool IsPrivateStatus(char status) {
  switch (status) {
    case '*': case '+': case '~': case '`': case '%': case '^': case '!': case '#': case '$':
      return true;
    default:
      return false;
  }
}

Selection SelectMessage(const CallerState& caller, const MessageHeaderView& message) {
  Selection sel;
  const std::string_view user = TrimmedView(caller.UserName);
  sel.to = message.To;
  // The placeholder anywhere in the field replaces the whole To, so the test below compares the
  // caller's name with itself.
  if (sel.to.find("@USER@") != std::string_view::npos) sel.to = user;

  bool mark = false;
  if (SameName(sel.to, user)) {
    mark = true;
    sel.to_caller = true;
  } else {
    if (caller.OnlyToYou.on) return sel;
    // ALL is tested before the sender, so the caller's own message to ALL follows IncludeAll and
    // stays unmarked.
    if (NameStartsWith(sel.to, "ALL")) {
      if (!caller.IncludeAll.on) return sel;
    } else if (SameName(message.From, user)) {
      if (!caller.ReceiveFromYou.on) return sel;
      mark = true;
    }
  }
  // Even with IncludeAll on, a message to ALL with a private status stays out, as it has no mark.
  if (IsPrivateStatus(message.Status) && !mark) return sel;
  sel.exported = true;
  sel.personal = mark;
  return sel;
}

ConferenceExport ExportConference(Session& s, OpenPacket& packet, int conference, std::int32_t first,
                                  std::int32_t last, std::int32_t captured_before) {
  ConferenceExport out;
  const ConferenceEntry* entry = ConferenceAt(s.host, conference);
  MessageRangeReader base;
  if (entry == nullptr || !base.Open(TrimmedView(entry->ConfMessagePath), first, last)) {
    out.result = ExportResult::BaseUnavailable;
    return out;
  }

  while (base.Next()) {
    const MessageHeaderView& message = base.Header();
    const Selection sel = SelectMessage(s.caller, message);
    if (!sel.exported) continue;
    if (sel.to_caller) ++out.ConfPersonal;

    // Read before Write, so both index records carry the block from before this message is added.
    const std::int32_t block = packet.Messages.RunningBlock();
    AppendIndexRecord(packet.ConferenceIndex.Out, block, conference);
    ++out.ConfCaptured;
    if (sel.personal) AppendIndexRecord(packet.PersonalIndex, block, conference);
    packet.Messages.Write(message, sel.to, base.Text(), conference);
    out.LastExported = message.Number;
    if (!packet.Messages.ok() || !packet.ConferenceIndex.Out.ok() || !packet.PersonalIndex.ok()) {
      out.result = ExportResult::WriteFailed;
      return out;
    }

    // Only a message written can stop the export; skipped ones never do.
    out.LimitReached = captured_before + out.ConfCaptured >= s.run.MaxMessages;
    // With MaxMessages 200 and 190 captured before, the tenth message written here ends the scan,
    // and the abort key is not polled.
    if (out.LimitReached || CheckAbortKey(s)) {
      out.ScanStop = true;
      break;
    }
  }
  return out;
}

}  // namespace satchel
