// What a confirmed packet gets besides the messages (screen files, new
// bulletins, NEWFILES.DAT), and the archiver run that packs it all.
#include <optional>
#include <string>

#include "formats/buffered_writer.h"
#include "packet/bulletins.h"
#include "packet/download_steps.h"
#include "packet/new_files_scan.h"
#include "packet/packet_files.h"
#include "platform/files.h"
#include "session/child_programs.h"
#include "session/display_file.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kSwapFile[] = "C:\\SWAP.FIL";
constexpr int kFirstBlankRow = 1;
constexpr int kLastBlankRow = 23;
constexpr int kArchiveRow = 2;

// The copy a reader shows has the door's macros filled in for the caller,
// as the screen would; colour codes stay for the reader to show.
void CopyScreenFile(Session& s, const std::string& file) {
  const std::size_t slash = file.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (name.empty()) return;
  // A missing file is left out, quietly.
  const std::optional<std::string> text = platform::ReadWholeFile(file);
  if (!text) return;
  platform::WriteWholeFile(InWorkDirectory(s, name), SubstituteFirstName(*text, TrimField(s.caller.FirstName)));
}

std::string PackCommand(const Session& s) {
  const Archiver* archiver = ChosenArchiver(s.config, s.caller.ArchiverChoice);
  return archiver != nullptr ? archiver->pack : std::string();
}

std::string AllInWorkDirectory(const Session& s) { return InWorkDirectory(s, "*.*"); }

// The archiver through the swap runner: true when it ran.
bool PackSwapped(Session& s, const std::string& pack) {
  const std::size_t space = pack.find(' ');
  const std::string program = pack.substr(0, space) + " >NUL";
  const std::string options = space == std::string::npos ? std::string() : pack.substr(space + 1);
  const std::string tail = options + " " + s.run.PacketPath + " " + AllInWorkDirectory(s);
  int exit_code = 0;
  return SwapRunner(s, program, tail, exit_code, std::string(kSwapFile) + '\0') == 0;
}

}  // namespace

bool AddExtras(Session& s) {
  CopyScreenFile(s, s.config.WelcomeFile);
  CopyScreenFile(s, s.config.NewsFile);
  CopyScreenFile(s, s.config.GoodbyeFile);

  if (s.caller.ReceiveBulletins.on && !s.packet.NewBulletinList.empty()) {
    PrintText(s, std::string(kCrLf) + "Gathering NEW bulletins...");
    CopyNewBulletins(s);
  }
  if (s.caller.ReceiveNewFiles.on && s.config.NewFilesAllowed) {
    PrintText(s, TextColour::Yellow, std::string(kCrLf) + "Scanning for new files...");
    BufferedWriter out;
    if (!out.Create(InWorkDirectory(s, kNewFilesName))) return false;
    NewFilesScan(s, out);
    if (!out.Close()) return false;
  }
  return true;
}

void ArchivePacket(Session& s) {
  platform::Screen& screen = s.console.screen();
  SetColour(s, TextColour::Magenta);
  const SavedScreen saved = SaveLocalScreen(s);
  screen.BlankRows(kFirstBlankRow, kLastBlankRow);
  screen.MoveCursor(kArchiveRow, 1);
  PrintText(s, std::string(kCrLf) + "Please wait.  Archiving packet...");
  screen.WriteText(kCrLf);

  // Without an archiver the packet path would be run as the program.
  const std::string pack = PackCommand(s);
  if (!pack.empty()) {
    const bool swapped = s.config.UseSwapping && PackSwapped(s, pack);
    if (!swapped) RunChild(s, pack + " " + s.run.PacketPath + " " + AllInWorkDirectory(s) + " > nul");
  }

  RestoreLocalScreen(s, saved);
  SetColour(s, TextColour::White);
}

}  // namespace satchel
