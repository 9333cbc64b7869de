// The D command from the daily limit to the end of the delivery.
#include "packet/download.h"

#include <cerrno>
#include <optional>
#include <string>

#include "host/conference_table.h"
#include "platform/files.h"
#include "packet/download_steps.h"
#include "session/error_report.h"
#include "session/logoff.h"
#include "session/prompts.h"
#include "session/read_line.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kLimitText[] = "You have downloaded your limit.";
constexpr char kNoConferencesText[] = "You have no conferences flagged!";
constexpr char kConfirmText[] = "Do you want to download this packet? ";
constexpr char kLogText[] = "      Messages Downloaded from Satchel:";
constexpr char kWriteFailedText[] = "The packet could not be written; nothing was sent.";
constexpr char kDiskFullText[] = "The packet could not be written (is the disk full?); nothing was sent.";
constexpr int kConfirmLength = 2;

void LogDownload(Session& s, std::int32_t captured) {
  WriteCallerLog(s, kLogText + PrintedNumber(captured) + " ");
  EndLogLine(s);
}

}  // namespace

TransferEstimate EstimateTransfer(long long packet_size, long connect_rate) {
  const long long per_second = connect_rate / 10;
  if (per_second <= 0) return {};
  // Kept wide: a 16-bit count would turn a long transfer negative and let it
  // pass the time check.
  const long long seconds = packet_size / per_second;
  if (seconds <= 0) return {};
  return {seconds / 60, seconds % 60};
}

void RollBackPointers(Session& s, std::int16_t messages_today) {
  HostState& h = s.host;
  for (int c : h.ScanList) {
    const auto element = static_cast<std::size_t>(c) + 1;
    if (c >= 0 && element < h.ConfLastRead.size()) h.ConfLastRead[element] = h.ConfLastReadSaved[element];
  }
  s.caller.MessagesToday = messages_today;
}

void ReportWriteFailure(Session& s, std::int16_t messages_today) {
  const std::optional<platform::FileFailure> failed = platform::TakeFileFailure();
  RollBackPointers(s, messages_today);
  // Half a packet must not be archived or sent by a later step.
  EmptyWorkDirectory(s);
  if (failed) {
    ReportFailure(s, {failed->operation, FailurePath(*failed), failed->cause});
  } else {
    ReportFailure(s, {"writing", "the packet in " + s.config.WorkDirectory, "the cause is unknown"});
  }
  // A quota that is used up is a full disk to the door's user.
  const bool full = failed && (failed->error == ENOSPC || failed->error == EDQUOT);
  PrintLine(s, TextColour::Red, std::string(kCrLf) + (full ? kDiskFullText : kWriteFailedText));
  PressEnter(s);
  SetColour(s, TextColour::White);
}

DownloadResult DownloadPacket(Session& s) {
  const std::int16_t today = s.caller.MessagesToday;
  if (s.caller.MessagesToday >= s.run.MaxMessages) {
    PrintLine(s, TextColour::Magenta, std::string(kCrLf) + kLimitText);
    PressEnter(s);
    SetColour(s, TextColour::White);
    return {};
  }
  if (BuildScanList(s.host, s.caller.SecurityLevel) < 0) {
    PrintLine(s, std::string(kCrLf) + kNoConferencesText);
    PressEnter(s);
    return {};
  }

  const ScanTotals scan = ScanConferences(s);
  switch (scan.outcome) {
    case ScanOutcome::WriteFailed:
      ReportWriteFailure(s, today);
      return {};
    case ScanOutcome::Nothing:
      // Also with "DG": nothing was captured, so the caller stays.
      PressEnter(s);
      s.caller.MessagesToday = today;
      return {};
    case ScanOutcome::Captured:
      break;
  }

  if (!s.run.GoodbyeAfterTransfer) {
    PrintText(s, TextColour::White, kConfirmText);
    const Answer confirm = ReadLine(s, {.length = kConfirmLength, .upper_case = true});
    // A caller who is gone never gets the packet.
    if (s.run.SessionEnding || confirm.text == "N") {
      RollBackPointers(s, today);
      return {};
    }
  }

  ++s.caller.PacketsDownloaded;
  LogDownload(s, scan.captured);

  if (!AddExtras(s)) {
    ReportWriteFailure(s, today);
    return {};
  }
  ArchivePacket(s);
  return DeliverPacket(s, today);
}

}  // namespace satchel
