// Transfers through ROZAVAD.BAT and the sysop's post-transfer command.
#include "session/transfer.h"

#include "common/text.h"
#include "platform/files.h"
#include "session/child_programs.h"
#include "session/error_report.h"
#include "session/protocol_choice.h"
#include "session/work_directory.h"

namespace satchel {

std::string TransferBatchPath(const Session& s) {
  return InDirectory(s.config.NodeDirectory, kTransferBatchName);
}

namespace {

constexpr std::string_view kFileMacro = "@FILE@";

std::string Lines(const std::string& command) { return "Scroll\r\n" + command + "\r\nSCROLL\r\n"; }

// Every "@FILE@", in any case, replaced by name; false when there is none.
bool ReplaceFileMacro(std::string& command, const std::string& name) {
  bool replaced = false;
  for (std::size_t at = 0; (at = UpperAscii(command).find(kFileMacro, at)) != std::string::npos;) {
    command.replace(at, kFileMacro.size(), name);
    at += name.size();
    replaced = true;
  }
  return replaced;
}

}  // namespace

std::string TransferBatchText(const Session& s, TransferDirection direction) {
  const PacketState& p = s.packet;
  const Protocol none;
  const Protocol* chosen = ChosenProtocol(s);
  const Protocol& protocol = chosen != nullptr ? *chosen : none;
  const bool send = direction == TransferDirection::Send;
  std::string command = send ? protocol.send : protocol.receive;
  // The batch runs in the work directory, so the name alone names the file:
  // lrzsz takes no absolute path for a file it receives.
  if (ReplaceFileMacro(command, send ? s.run.PacketName : s.run.ReplyName)) return Lines(command);
  // A receiver writes into the work directory, current for the transfer;
  // ZMODEM receivers such as rz take no file name and refuse one.
  if (p.ProtocolKind == 0 && send) command += " " + s.run.PacketPath;
  return Lines(command);
}

int RunTransfer(Session& s, TransferDirection direction) {
  // Without a chosen protocol there is no driver to run: the transfer fails.
  if (ChosenProtocol(s) == nullptr) return 1;
  int status = 1;
  {
    // Receivers write into their current directory: anywhere else they
    // would overwrite the door's or the host's files.
    InWorkDirectory work(s, "the transfer");
    if (!work.entered()) return kTransferNotRun;
    const std::string batch = TransferBatchPath(s);
    if (!platform::WriteWholeFile(batch, TransferBatchText(s, direction))) return 1;
    status = RunChild(s, batch, ChildRouting::CallerLine);
    if (!s.term.LocalMode && !s.link.CarrierDetect()) {
      const bool send = direction == TransferDirection::Send;
      ReportFailure(s, {send ? "sending" : "receiving", send ? s.run.PacketName : s.run.ReplyName,
                        "the caller's line was lost (no carrier)"});
    }
    // Any protocol may bring files in, with the sender's modes.
    SecureReceivedFiles(s);
  }
  if (!s.config.PostTransferCommand.empty()) RunChild(s, s.config.PostTransferCommand);
  return status;
}

}  // namespace satchel
