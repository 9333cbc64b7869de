// Receiving the reply packet: the transfer (or a local copy), unpacking in
// the work directory, and the summary of the import.
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/text.h"
#include "formats/headers_dat.h"
#include "formats/reply_archive.h"
#include "formats/reply_file.h"
#include "formats/todoor_ext.h"
#include "platform/command_interpreter.h"
#include "platform/command_words.h"
#include "platform/files.h"
#include "reply/reply_runs.h"
#include "reply/reply_upload.h"
#include "reply/skipped_reply.h"
#include "session/child_programs.h"
#include "session/error_report.h"
#include "session/logoff.h"
#include "session/prompts.h"
#include "session/read_line.h"
#include "session/status_lines.h"
#include "session/transfer.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr int kNoReception = 2;  // the reply came with the download's own transfer
constexpr int kLocalPathLength = 40;
constexpr int kAfterTransferRow = 5;
constexpr int kAfterUnpackRow = 8;
// The list after the total: at most a screenful of lines, each with the
// fields cut to fit 79 columns.
constexpr std::size_t kListRows = 18;
constexpr std::size_t kListConference = 15, kListTo = 15, kListSubject = 20;
constexpr std::size_t kShownNameLength = 40;

void AskLocalCopy(Session& s) {
  SetColour(s, TextColour::White);
  WriteLocal(s, "Enter Path to " + s.run.ReplyName + " (ENTER)='" + s.config.LocalUploadPath + "' ? ");
  const Answer path = ReadLine(s, {.length = kLocalPathLength, .upper_case = true});
  if (s.run.SessionEnding) return;  // the time or the keyboard ran out at the path
  const std::string from = path.text.empty() ? s.config.LocalUploadPath : path.text;
  RunChild(s, "copy " + platform::QuotedWord(InDirectory(from, s.run.ReplyName)) + " " +
                  platform::QuotedWord(s.run.ReplyPath));
}

// False when the transfer could not be started: nothing came in.
bool Receive(Session& s) {
  ShowStatusLine(s);
  PrintLine(s, TextColour::Cyan, std::string(kCrLf) + "Ready to receive your packet.  Several crtl-x aborts..");
  PrintText(s, TextColour::Green, std::string(kCrLf) + "Start sending '" + s.run.ReplyName);
  PrintLine(s, TextColour::Magenta, std::string("' now...") + kCrLf);
  s.console.screen().WriteText(kCrLf);

  if (s.term.LocalMode) {
    AskLocalCopy(s);
    return true;
  }
  SavedScreen saved = SaveLocalScreen(s);
  const int status = RunTransfer(s, TransferDirection::Receive);
  RestoreLocalScreen(s, saved);
  s.console.screen().MoveCursor(kAfterTransferRow, 1);
  if (status == kTransferNotRun) {
    PrintLine(s, TextColour::Red, std::string(kCrLf) + kTransferNotRunText);
    return false;
  }
  SetColour(s, TextColour::White);
  return true;
}

enum class Unpacked { Done, TooLarge };

// The door takes the reply file, TODOOR.EXT and HEADERS.DAT out of the
// packet itself, counting what it writes: an outside unpacker writes
// whatever the archive holds, and only a count of the bytes really written
// holds the limit against sizes an archive lies about. A packet it cannot read leaves no
// reply file, which is "no packet".
Unpacked Unpack(Session& s) {
  platform::File packet;
  if (!packet.OpenUntrusted(s.run.ReplyPath)) return Unpacked::Done;
  const platform::MappedPath work = platform::MapPath(s.config.WorkDirectory);
  if (!work.ok()) return Unpacked::Done;
  const std::string names[] = {UpperAscii(s.config.BbsId) + ".MSG", kToDoorName, kHeadersDatName};
  if (UnpackNamedMembers(packet, work.path, names, s.reply.UnpackLimit) == ArchiveUnpack::TooLarge)
    return Unpacked::TooLarge;
  return Unpacked::Done;
}

// Nothing of a packet that unpacks to too much is kept: the disk it filled
// is free again at once.
void RefuseTooLarge(Session& s) {
  ReportFailure(s, {"unpacking", s.run.ReplyPath,
                    "it unpacks to more than SATCHEL_UNPACK_LIMIT, " + std::to_string(s.reply.UnpackLimit) +
                        " bytes; refused"});
  EmptyWorkDirectory(s);
  SetColour(s, TextColour::Red);
  PrintWrappedLine(s, std::string(kCrLf) + "Your reply packet unpacks to more than " +
                          std::to_string(s.reply.UnpackLimit) + " bytes; nothing was imported.");
}

// What the caller sent, as their screen may show it.
std::string Shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = '?';
  return text;
}

// The identifier the packet carries, as the caller's screen may show it.
std::string PacketBbsId(const platform::File& reply_file) { return Shown(TrimField(ReplyFileId(reply_file))); }

// A file that came instead of the reply packet: the caller's reader or
// transfer program named it otherwise. The caller is told the name that
// was wanted.
void ShowOtherName(Session& s) {
  for (const platform::FoundFile& f : platform::FindFiles(s.config.WorkDirectory + "\\*.*")) {
    if (UpperAscii(f.name) == s.run.ReplyName) continue;
    PrintWrappedLine(s, "Your upload arrived as " + Shown(f.name.substr(0, kShownNameLength)) +
                            "; a reply packet must be sent as " + s.run.ReplyName + ".");
    return;
  }
}

std::string NotStoredLine(const Session& s, const NotStoredReply& r) {
  return PadField(TrimField(ImportConferenceColumn(s, r.conference)), kListConference) + "  " +
         PadField(r.to, kListTo) + "  " + PadField(r.subject, kListSubject) + "  " + r.reason;
}

// The replies the table named as not stored, again, where the caller is
// still looking: a long table has scrolled them away.
void ShowNotStored(Session& s, const std::vector<NotStoredReply>& list) {
  const std::size_t count = list.size();
  if (count == 0) return;
  PrintLine(s, count == 1 ? std::string("1 reply was not stored:")
                          : std::to_string(count) + " replies were not stored:");
  const std::size_t shown = list.size() <= kListRows ? list.size() : kListRows - 1;
  for (std::size_t i = 0; i < shown; ++i) PrintLine(s, NotStoredLine(s, list[i]));
  if (count > shown) PrintLine(s, "and " + std::to_string(count - shown) + " more.");
}



void ShowSummary(Session& s, const ImportSummary& summary) {
  const std::string count = PrintedNumber(summary.imported);
  PrintLine(s, TextColour::White, std::string(kCrLf) + "A total of" + count + " messages have been imported.");
  ShowNotStored(s, summary.not_stored);
  WriteCallerLog(s, "      Messages Uploaded to Satchel:" + count + " ");
  EndLogLine(s);
  if (s.host.MailFlagsUpdated) {
    PrintLine(s, TextColour::Cyan, std::string(kCrLf) + "Mail waiting pointers have been updated!");
  }
}

void ReceiveAndImport(Session& s, bool receive) {
  if (receive && !Receive(s)) {
    if (s.run.GoodbyeAfterTransfer) {
      s.run.EndSession(SessionEnd::Goodbye);
      return;
    }
    PressEnter(s);
    return;
  }
  // A local session that ended at the path prompt has nothing to unpack; a
  // remote one still imports what arrived before its line dropped.
  if (s.run.SessionEnding && s.term.LocalMode) return;

  PrintLine(s, std::string(kCrLf) + "Transfer Complete.  Now verifying and processing..." + kCrLf);
  const Unpacked unpacked = Unpack(s);
  s.console.screen().MoveCursor(kAfterUnpackRow, 1);

  platform::File reply_file;
  if (unpacked == Unpacked::TooLarge) {
    RefuseTooLarge(s);
  } else if (!OpenReplyFile(s.config.WorkDirectory, s.config.BbsId, reply_file)) {
    PrintLine(s, TextColour::Red, std::string(kCrLf) + s.caller.FirstName + ", no packet was received.");
    ShowOtherName(s);
  } else {
    SetColour(s, TextColour::White);
    s.host.MailFlagsUpdated = false;
    const ImportSummary summary = ImportReplies(s, reply_file);
    const std::string id = PacketBbsId(reply_file);
    reply_file.Close();
    ++s.caller.PacketsUploaded;
    if (summary.ours) {
      ShowSummary(s, summary);
    } else if (summary.too_short) {
      PrintLine(s, TextColour::Red,
                std::string(kCrLf) + "That file is too short to be a reply packet; nothing was imported.");
    } else {
      SetColour(s, TextColour::Red);
      PrintWrappedLine(s, std::string(kCrLf) + "That reply packet is for another BBS (" + id +
                              "); nothing was imported.");
    }
  }

  if (s.run.GoodbyeAfterTransfer) {
    s.run.EndSession(SessionEnd::Goodbye);
    return;
  }
  PressEnter(s);
}

}  // namespace

void ReceiveReplyPacket(Session& s) { ReceiveAndImport(s, s.packet.ProtocolKind != kNoReception); }

void ReceiveReplyOfSameRun(Session& s) {
  SetColour(s, TextColour::White);
  ShowStatusLine(s);
  ReceiveAndImport(s, false);
}

}  // namespace satchel
