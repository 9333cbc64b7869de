// Delivering a built packet: the local copy, or the transfer information,
// the estimate and time check, the transfer prompt, the transfer itself and
// the re-send; the pointers go back when the caller did not get the packet.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "packet/download.h"
#include "packet/download_steps.h"
#include "platform/command_words.h"
#include "platform/files.h"
#include "session/child_programs.h"
#include "session/config_menu.h"
#include "session/prompts.h"
#include "session/protocol_choice.h"
#include "session/read_line.h"
#include "session/session_clock.h"
#include "session/status_lines.h"
#include "session/transfer.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kTransferPrompt[] =
    "(C)hange protocol, (G)oodbye after d/l, (A)bort, (ENTER)=being transfer? ";
constexpr char kResendPrompt[] = "Re-send file (N, y)? ";
constexpr char kMailKeptText[] = "Your new messages stay waiting for your next packet.";
constexpr char kCopyFailedText[] = "The packet could not be copied there.";
constexpr int kLocalPathLength = 40;
constexpr int kFirstTransferBlankRow = 8;
constexpr int kLastTransferBlankRow = 23;
// A receiver's last headers follow each other closely, and the sender
// ends only once it has the final one: a tenth of a second of silence
// means the receiver is done.
constexpr int kQuietMs = 100;
constexpr int kMaxDrainSeconds = 10;
constexpr std::int32_t kSecondsPerDay = 86400;
// A protocol of this kind brings the reply packet in during the same run.
constexpr int kBothWaysKind = 1;

enum class Next { Transfer, ChangeProtocol, Finish };

Answer Ask(Session& s, int length) { return ReadLine(s, {.length = length, .upper_case = true}); }

long long PacketSize(const Session& s) {
  std::optional<platform::FoundFile> found = platform::FindFirst(s.run.PacketPath);
  return found ? found->size : -1;
}

void ShowField(Session& s, const std::string& label, const std::string& value) {
  PrintText(s, TextColour::Green, label);
  PrintLine(s, TextColour::Yellow, value);
}

// The local copy. False when the packet did not reach the path.
bool CopyToLocalPath(Session& s) {
  s.console.screen().WriteText(std::string(kCrLf) + "Enter Path to copy '" + s.run.PacketName +
                               "' to (ENTER)='" + s.config.LocalDownloadPath + "' ? ");
  const Answer path = Ask(s, kLocalPathLength);
  if (s.run.SessionEnding) return false;
  const std::string target = path.text.empty() ? s.config.LocalDownloadPath : path.text;
  const bool copied =
      RunChild(s, "COPY " + s.run.PacketPath + " " + platform::QuotedWord(target) + " > NUL") == 0;
  if (!copied) {
    PrintLine(s, TextColour::Red, std::string(kCrLf) + kCopyFailedText);
  }
  if (!s.run.GoodbyeAfterTransfer) PressEnter(s);
  return copied;
}

// Transfer information and the time check. False when there is too little time.
bool ShowTransferInformation(Session& s) {
  const Protocol* protocol = ChosenProtocol(s);
  ShowField(s, std::string(kCrLf) + "Transfer Protocol : ", protocol != nullptr ? protocol->name : std::string());
  ShowField(s, ".QWK Packet Name  : ", s.run.PacketName);
  const long long size = PacketSize(s);
  ShowField(s, "Packet File Size  :", PrintedNumber(size) + " Bytes");

  const TransferEstimate estimate = EstimateTransfer(size, s.caller.ConnectRate);
  UpdateMinutes(s);
  if (s.time.MinutesLeft < estimate.minutes) {
    PrintLine(s, std::string(kCrLf) + s.caller.FirstName + ", you do not have enough time left to D/L this packet.");
    if (!s.run.GoodbyeAfterTransfer) PressEnter(s);
    return false;
  }
  ShowField(s, "Estimated D/L Time:", PrintedNumber(estimate.minutes) + " minutes," +
                                          PrintedNumber(estimate.seconds) + " seconds" + kCrLf);
  return true;
}

Next TransferPrompt(Session& s) {
  if (s.run.GoodbyeAfterTransfer) return Next::Transfer;
  PrintText(s, TextColour::Magenta, kTransferPrompt);
  const Answer answer = Ask(s, 1);
  if (s.run.SessionEnding) return Next::Finish;
  switch (answer.key) {
    case 'A':
      return Next::Finish;
    case 'G':
      s.run.GoodbyeAfterTransfer = true;
      return Next::Transfer;
    case 'C':
      return Next::ChangeProtocol;
    default:
      return Next::Transfer;
  }
}

// Sends the packet; returns the batch file's exit status.
int SendPacket(Session& s, int& noted_row) {
  platform::Screen& screen = s.console.screen();
  noted_row = screen.row();
  const SavedScreen saved = SaveLocalScreen(s);
  screen.BlankRows(kFirstTransferBlankRow, kLastTransferBlankRow);
  const int status = RunTransfer(s, TransferDirection::Send);
  DrainLine(s);
  if (s.packet.ProtocolKind == kBothWaysKind && status != kTransferNotRun) return status;
  SetColour(s, TextColour::Yellow);
  RestoreLocalScreen(s, saved);
  screen.MoveCursor(noted_row, 1);
  return status;
}

// A session that is ending is logged off by the main loop.
void LogoffAfterGoodbye(Session& s) {
  if (s.run.GoodbyeAfterTransfer) s.run.EndSession(SessionEnd::Goodbye);
}

}  // namespace

// The caller's receiver may still be sending its last headers when the
// driver ends: they are protocol, not an answer to the next prompt, and a
// prompt sent meanwhile would reach the receiver instead of the caller.
void DrainLine(Session& s) {
  const int fd = s.link.PollDescriptor();
  const std::span<const int> fds(&fd, fd >= 0 ? 1 : 0);
  const std::int32_t start = s.clock.Now().SecondOfDay();
  auto elapsed = [&] { return (s.clock.Now().SecondOfDay() - start + kSecondsPerDay) % kSecondsPerDay; };
  s.link.PurgeInput();
  while (elapsed() < kMaxDrainSeconds) {
    const bool woke = s.clock.WaitForInput(fds, kQuietMs);
    if (!woke && s.link.Peek() < 0) break;
    // Something came: throw it away and wait for a whole quiet spell again.
    s.link.PurgeInput();
    if (!s.link.CarrierDetect()) break;
  }
  s.link.PurgeInput();
}

DownloadResult DeliverPacket(Session& s, std::int16_t messages_today) {
  DownloadResult result;
  result.MessagesToday = messages_today;
  // Once one transfer of the packet got through, the caller has its mail:
  // an abort, a short time or a failure on a re-send takes nothing back.
  bool& delivered = result.Delivered;
  auto roll_back_unless_delivered = [&] {
    if (!delivered) RollBackPointers(s, messages_today);
  };
  for (;;) {
    ShowStatusLine(s);
    if (s.term.LocalMode) {
      if (!CopyToLocalPath(s)) RollBackPointers(s, messages_today);
      break;
    }
    if (!ShowTransferInformation(s)) {
      roll_back_unless_delivered();
      break;
    }
    const Next next = TransferPrompt(s);
    if (next == Next::ChangeProtocol) {
      SelectProtocol(s);
      continue;
    }
    if (next == Next::Finish) {
      roll_back_unless_delivered();
      break;
    }

    int noted_row = 1;
    const int status = SendPacket(s, noted_row);
    if (status == kTransferNotRun) {
      PrintLine(s, TextColour::Red, std::string(kCrLf) + kTransferNotRunText);
      roll_back_unless_delivered();
      if (!s.run.GoodbyeAfterTransfer) PressEnter(s);
      break;
    }
    // The batch file ends with the status of the driver: non-zero means the
    // caller may not have the packet, so unless an earlier sending got
    // through, its mail is offered again.
    if (status == 0) delivered = true;
    // The reply packet comes in with this run: the main loop receives it,
    // then finishes the download.
    if (s.packet.ProtocolKind == kBothWaysKind) {
      result.ReplyExpected = true;
      return result;
    }
    if (!s.run.GoodbyeAfterTransfer) {
      PrintText(s, TextColour::Red, std::string(kCrLf) + kCrLf + kResendPrompt);
      if (Ask(s, 2).key == 'Y' && !s.run.SessionEnding) continue;
      // The caller declined: a packet that never got through takes nothing.
      if (!delivered && !s.run.SessionEnding) PrintLine(s, TextColour::Yellow, kMailKeptText);
    }
    roll_back_unless_delivered();
    break;
  }
  LogoffAfterGoodbye(s);
  return result;
}

void SettleDownloadPointers(Session& s, const DownloadResult& result) {
  if (!result.Delivered) RollBackPointers(s, result.MessagesToday);
}

void FinishDownload(Session& s) { LogoffAfterGoodbye(s); }

}  // namespace satchel
