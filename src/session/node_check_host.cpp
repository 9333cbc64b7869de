// satchel --check, the host's side: the conference data, each conference's
// message base against its index, the user files and the caller log.
#include <algorithm>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "host/conference_table.h"
#include "host/host_config.h"
#include "host/message_base.h"
#include "host/message_base_check.h"
#include "host/user_records.h"
#include "platform/files.h"
#include "session/node_check.h"
#include "session/node_check_steps.h"

namespace satchel {

namespace nodecheck {

namespace {

// The part of a DOS or native path before its last component.
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

}  // namespace

// Works from the outside in: the file must exist, open and have large enough records before any
// record is looked at, and a failure in one of these ends the check. Later problems are collected
// without stopping, so one run reports them all.
void CheckConferenceData(Problems& p, Session& s) {
  const std::string& path = s.host.Config.ConferenceDataPath;
  const std::string dat = HostConfigPath(s.config.NodeDirectory);
  if (!NeedFile(p, dat, "the conference data file", path, LineOf(hostdat::kConferenceData))) return;
  platform::File file;
  if (!file.Open(path, platform::File::Mode::Read)) {
    p.Add(path, "the conference data file cannot be opened" + platform::FailureNote(path));
    return;
  }
  const std::uint16_t size = GetU16(file.ReadAt(confdata::kRecordSizeField, 2), 0);
  const std::size_t needed = confdata::kDirList + confdata::kListPathWidth;
  // The record size comes from the file itself, and a record must reach at least to the end of its
  // DirList field. Passing this test also means the division below cannot be by zero.
  if (size < needed) {
    p.Add(path, "records of " + std::to_string(size) + " bytes, fewer than the " + std::to_string(needed) +
                    " the door reads", "record size");
    return;
  }
  // Integer division counts whole records only, so a last record that is cut short is not held.
  const long long held = (file.Size() - static_cast<long long>(confdata::kFirstRecord)) / size;
  file.Close();
  // Without a readable USERS.SYS every conference the file holds is checked.
  const bool announced = s.host.ConferenceCount >= 0;
  // The cap is applied in 64 bits before the cast, so a huge file cannot overflow the int.
  const int count = announced ? s.host.ConferenceCount : static_cast<int>(std::min<long long>(held, kMaxConferences));
  if (announced && held < count)
    p.Add(path, "holds " + std::to_string(held) + " conference records, but USERS.SYS announces " +
                    std::to_string(count));

  const std::vector<ConferenceRecord> records = ReadConferenceData(path, count);
  // Both bounds matter when the file is shorter than announced: with 10 announced and 7 held,
  // conferences 0 to 6 are checked and the shortfall stays the one problem reported above.
  for (int c = 0; c < static_cast<int>(records.size()) && c < held; ++c) {
    const ConferenceRecord& r = records[static_cast<std::size_t>(c)];
    const std::string where = "conference " + std::to_string(c) + " " + r.Name;
    // A conference without a message path is passed over and is no problem.
    if (r.MessagePath.empty()) continue;
    if (!NeedFile(p, path, "the message base", r.MessagePath, where)) continue;
    // The result is not used: the base is still examined when its index is missing, so both kinds
    // of problem can appear for one conference.
    NeedFile(p, path, "the message index", IndexPathFor(r.MessagePath), where);
    for (const std::string& what : MessageBaseProblems(r.MessagePath)) p.Add(r.MessagePath, what, where);
  }

  // The conference the caller is in gives the bulletins and file listings.
  const int current = s.caller.CurrentConference - 1;
  // CurrentConference counts from 1, so 1 means record 0, and 0 becomes -1 and ends here. No
  // problem is added for a conference outside the records.
  if (current < 0 || current >= static_cast<int>(records.size()) || current >= held) return;
  const ConferenceRecord& r = records[static_cast<std::size_t>(current)];
  const std::string where = "conference " + std::to_string(current) + " " + r.Name;
  if (!r.BulletinList.empty() && NeedFile(p, path, "the bulletin list", r.BulletinList, where)) {
    const std::vector<std::string> bulletins = ReadBulletinList(r.BulletinList);
    // Empty entries are skipped but still take up a number, so the number reported is the
    // bulletin's place in the list.
    for (std::size_t b = 0; b < bulletins.size(); ++b)
      if (!bulletins[b].empty())
        NeedFile(p, r.BulletinList, "bulletin " + std::to_string(b + 1), bulletins[b], "");
  }
  if (!r.DirList.empty() && NeedFile(p, path, "the directory list", r.DirList, where)) {
    for (const DirectoryEntry& d : ReadDirectoryList(r.DirList))
      if (!d.path.empty()) NeedFile(p, r.DirList, "the file listing", d.path, d.description);
  }
}

// The files the upload's mail-waiting marks write, and the caller log.
void CheckUserFilesAndLog(Problems& p, Session& s) {
  const HostConfig& h = s.host.Config;
  const std::string dat = HostConfigPath(s.config.NodeDirectory);
  // These files matter only when reply import is switched on; the caller log further down is
  // checked either way.
  if (s.config.ReplyImportOption) {
    if (NeedFile(p, dat, "the users file", h.UsersFilePath, LineOf(hostdat::kUsersFile))) {
      const platform::FoundFile users = platform::FindFirst(h.UsersFilePath).value_or(platform::FoundFile{});
      if (users.size % static_cast<long long>(userfiles::kUserRecord) != 0)
        p.Add(h.UsersFilePath, "the users file has " + std::to_string(users.size) + " bytes, not whole " +
                                   std::to_string(userfiles::kUserRecord) + "-byte records");
    }
    NeedFile(p, dat, "the extended user file", h.UsersInfoPath, LineOf(hostdat::kUsersInfo));
    const std::string index = NameIndexPath(h.UserIndexDir, "A");
    // The last character of the path for "A" is replaced by a wildcard, so one search finds the
    // index files of the whole set.
    const std::vector<platform::FoundFile> found = platform::FindFiles(index.substr(0, index.size() - 1) + "?");
    if (found.empty())
      p.Add(dat, "no user-name index " + index.substr(0, index.size() - 1) + "A-Z was found",
            LineOf(hostdat::kUserIndexDir));
    for (const platform::FoundFile& f : found)
      if (f.size % static_cast<long long>(userfiles::kIndexRecord) != 0)
        p.Add(f.path, "the name index has " + std::to_string(f.size) + " bytes, not whole " +
                          std::to_string(userfiles::kIndexRecord) + "-byte records");
  }
  const std::string& log = h.CallerLogPath;
  const platform::PathAccess a = platform::AccessOf(log);
  // An existing log must itself be writable. One that does not exist yet needs only a writable
  // directory to be created in.
  if (a.exists && !a.writable)
    p.Add(log, "the caller log is not writable; give the door's user write access to " +
                   platform::NativePath(log));
  else if (!a.exists)
    NeedDirectory(p, dat, "the caller log's directory", ParentOf(log), LineOf(hostdat::kCallerLog));
}

}  // namespace nodecheck

// First compares the header's counters with the index as a whole, then follows each index entry
// into the message file. A base that cannot be opened gives that single problem.
std::vector<std::string> MessageBaseProblems(std::string_view message_path) {
  std::vector<std::string> out;
  MessageBaseReader reader;
  if (!reader.Open(message_path)) return {"the message base cannot be opened" + platform::FailureNote(message_path)};
  const BaseCounters counters = reader.Counters();
  const std::int32_t high = counters.HighMessage, low = counters.LowMessage;
  const std::int32_t records = reader.IndexRecordCount();
  // The import's own rule: a base it would refuse to write to.
  const BaseDamage damage =
      CheckBaseConsistency(counters, platform::ReadWholeFile(IndexPathFor(message_path)).value_or(""));
  if (damage != BaseDamage::None) {
    out.push_back("the header disagrees with its index: " + std::string(BaseDamageText(damage)) + " (High " +
                  std::to_string(high) + ", Low " + std::to_string(low) + ", " + std::to_string(records) +
                  " index records); the base is damaged and replies to it are refused");
    // Other damage still lets the walk go on, but the expected message numbers are reckoned from
    // Low and the end of the walk from the counters, so negative ones end the check here.
    if (damage == BaseDamage::NegativeHigh || damage == BaseDamage::NegativeLow) return out;
  }
  // The first entry of each kind tells the story; a count gives the rest.
  int outside = 0, misnumbered = 0;
  std::string first_outside, first_misnumbered;
  // Records after High's are the remains of an append that stopped short;
  // the next append writes over them.
  const auto through = static_cast<std::int32_t>(std::min<std::int64_t>(records, IndexRecordsThroughHigh(counters)));
  // Index records count from 1 and record 1 belongs to message Low: with Low 101, record 3 should
  // hold message 103. The limit never exceeds the number of records in the index.
  for (std::int32_t r = 1; r <= through; ++r) {
    const std::int32_t block = reader.IndexBlock(r);
    if (block <= 0) continue;  // no message of that number
    const std::optional<StoredMessage> m = reader.MessageAtBlock(block);
    // BlockCount includes the header's own block, so a count of 4 calls for 3 * 128 = 384 bytes of
    // text. Less than that means the message runs past the end of the file, which is counted as
    // outside.
    const std::size_t text = m ? static_cast<std::size_t>(m->Header.BlockCount - 1) * 128 : 0;
    if (!m || m->Text.size() < text) {
      // The count is raised for every bad entry, but the old value is compared, so only the first
      // one is described.
      if (outside++ == 0)
        first_outside = "index record " + std::to_string(r) + " points at block " + std::to_string(block) +
                        ", outside the message file";
    } else if (m->Header.Number != low + r - 1) {
      if (misnumbered++ == 0)
        first_misnumbered = "index record " + std::to_string(r) + " should hold message " +
                            std::to_string(low + r - 1) + " but points at message " +
                            std::to_string(m->Header.Number);
    }
  }
  // The first entry is already described, so 3 adds " (and 2 more)" and 1 adds nothing.
  auto more = [](int n) { return n > 1 ? " (and " + std::to_string(n - 1) + " more)" : std::string(); };
  if (outside) out.push_back(first_outside + more(outside));
  if (misnumbered) out.push_back(first_misnumbered + more(misnumbered));
  return out;
}

}  // namespace satchel
