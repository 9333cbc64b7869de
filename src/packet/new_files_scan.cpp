// Which listings the new-files list reads, as the host and the door
// configuration say.
#include "packet/new_files_scan.h"

#include <string>

#include "formats/new_files.h"

namespace satchel {

void NewFilesScan(Session& s, BufferedWriter& out) {
  out.Write(NewFilesHeader(s.config.BbsName, s.clock.Today(), s.caller.LastVisitDate));
  const std::string key = VisitDateKey(s.caller.LastVisitDate);
  const bool graphics = s.term.GraphicsMode;
  if (!s.config.NewFilesScanOption) {
    int number = 0;
    for (const DirectoryEntry& dir : s.host.DirectoryList) {
      WriteNewFilesLine(out, DirectoryHeading(++number, dir.description));
      ScanListing(dir.path, key, graphics, out);
    }
  }
  if (!s.host.PrivateUploads) {
    WriteNewFilesLine(out, "Scanning Upload Directory");
    ScanListing(s.host.UploadDirPath, key, graphics, out);
  }
}

}  // namespace satchel
