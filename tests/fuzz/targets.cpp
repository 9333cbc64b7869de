// The fuzz targets: each puts its input where the door reads it (a file in
// the scratch directory, or the fake line), runs the door's own code over a
// headless console and the fake clock, and checks what must always hold.
#include "fuzz/targets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/bytes.h"
#include "formats/door_config_file.h"
#include "formats/door_info_file.h"
#include "formats/door_user_file.h"
#include "formats/qwk_index.h"
#include "formats/qwk_messages.h"
#include "host/conference_table.h"
#include "formats/reply_fingerprints.h"
#include "mkbbs/sample_node.h"
#include "mkbbs/sim_files.h"
#include "mkbbs/sim_message_base.h"
#include "packet/export_conference.h"
#include "packet/packet_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_console.h"
#include "reply/reply_upload.h"
#include "session/display_file.h"
#include "session/door_info.h"
#include "session/door_user.h"
#include "session/read_line.h"
#include "session/session.h"
#include "session/startup.h"
#include "support/fake_clock.h"
#include "support/reply_import.h"
#include "support/fake_link.h"
#include "support/scoped_env.h"

namespace satchel::fuzz {

namespace {

namespace fs = std::filesystem;

// A broken rule is reported by throwing, so the rest of the target is skipped. The message is
// built before the call even when the check holds, which matters inside long loops.
void Check(bool ok, const std::string& what) {
  if (!ok) throw Failure(what);
}

std::uint16_t OptU16(std::string_view options, std::size_t at) { return GetU16(options, at); }

// The directory is kept from one input to the next, and so are the files in it. A target must
// therefore overwrite or remove each file that could affect its result.
std::string Dir(const std::string& name) {
  const std::string dir = ScratchDirectory() + "/" + name;
  fs::create_directories(dir);
  return dir;
}

void Put(const std::string& path, std::string_view bytes) { hostsim::WriteBytes(path, bytes); }

// Paths the door built may hold backslashes; they are mapped as it maps them.
long long SizeOf(const std::string& path) {
  // With the error code, a missing file gives -1 instead of an exception. No real size equals -1,
  // so a comparison for an exact size fails, but a check that uses "at most" passes.
  std::error_code ec;
  const auto size = fs::file_size(platform::NativePath(path), ec);
  return ec ? -1 : static_cast<long long>(size);
}

// The sysop's keyboard, headless; each poll first asks the target, which
// only ever answers with ordinary keys: F5, F7 and F8 belong to the sysop.
class FuzzConsole final : public platform::LocalConsole {
 public:
  std::function<int()> on_poll;
  int PollKey() override {
    const int key = on_poll ? on_poll() : platform::kNoKey;
    // When the target has no key to give, the base class is still polled, so its own handling of a
    // poll goes on as usual.
    return key != platform::kNoKey ? key : LocalConsole::PollKey();
  }
};

// One session on the fake clock, line and console.
struct Door {
  // The session is built from references to the three members before it, so it has to stay last:
  // it is then constructed after them and destroyed before them.
  platform::FakeClock clock;
  serial::FakeLink link;
  FuzzConsole console;
  Session s{clock, link, console};

  Door() {
    s.caller.MinutesAllowed = 600;
    s.time.DoorStartTime = "12:00:00";
    s.caller.FirstName = "JOHN";
    s.caller.UserName = PadField(sample::kCallerName, 25);
    s.run.TodayStamp = "261222";
  }
  // The caller hangs up once everything typed has been read.
  void HangUpWhenRead() {
    // The lambda holds this Door's address, so a Door must not be copied or moved once the hook is
    // set.
    console.on_poll = [this] {
      // Carrier drops at the first poll that finds the input empty. A target that types nothing
      // thus loses its caller at the first poll, and a wait for a key cannot go on for ever.
      if (link.input.empty()) link.carrier = false;
      return platform::kNoKey;
    };
  }
};

using testing::ScopedEnv;

// ---- reply import

// The sample node started once; the files an import changes are put back
// before each input, so every input meets the same bases.
struct ReplyNode {
  std::string root = Dir("reply-node");
  Door door;
  // Each entry is a path with the bytes it held after startup. An empty optional records that the
  // file did not exist then, which Restore has to bring back as well.
  std::vector<std::pair<std::string, std::optional<Bytes>>> kept;

  ReplyNode() {
    // The drive mapping lasts only for this constructor, so whoever runs the door's code on this
    // node later must set it again, as FuzzReplyImport does.
    ScopedEnv drive("SATCHEL_DRIVE_C", root);
    sample::SampleOptions options;
    // The sample files are dated by the fake clock, not the machine's, so the node is the same on
    // whatever day the targets run.
    const platform::CalendarDate today = door.clock.Today();
    options.Year = today.year;
    options.Month = today.month;
    options.Day = today.day;
    sample::WriteSampleNode(root, options);
    try {
      StartUp(door.s, sample::kConfigPath);
    } catch (const StartupError& e) {
      // The files here are the sample's own and not fuzz input, so a refusal to start is a failure
      // rather than an acceptable outcome.
      throw Failure("the sample node does not start: " + e.message);
    }
    door.s.config.ReplyImportOption = true;
    // The door's own files go beside the node's, and start afresh with
    // every input like the bases.
    door.s.run.HomeDirectory = sample::kHomeDir;
    std::vector<std::string> files = {sample::kUsersFile, sample::kUsersInfoFile,
                                      std::string(sample::kHomeDir) + "\\" + kFingerprintFileName,
                                      std::string(sample::kHomeDir) + "\\SATCHEL.ERR"};
    // An import can change a base and its index together; both are kept, because restoring one
    // alone would leave the pair out of step for the next input.
    for (const sample::SampleConference& c : sample::kConferences) {
      files.push_back(c.MessagePath);
      files.push_back(std::string(c.MessagePath) + ".NDX");
    }
    for (const std::string& dos : files) {
      const std::string path = sample::SamplePath(root, dos);
      // The bytes are read after StartUp, so anything it changed in these files belongs to the
      // state that every input starts from.
      kept.emplace_back(path, hostsim::ReadBytes(path));
    }
    fs::create_directories(sample::SamplePath(root, sample::kWorkDir));
  }

  void Restore() {
    for (const auto& [path, bytes] : kept) {
      // A file that was absent at the start is removed, and removing one that is not there is no
      // error. The others are written only if they differ, which also covers a file that has since
      // been deleted and spares the disk when an input changed nothing.
      if (!bytes) fs::remove(path);
      else if (hostsim::ReadBytes(path) != bytes) Put(path, *bytes);
    }
  }
};

// The sum of the bases' high message numbers, read with the imitation's own
// decoder from each base's first block.
std::int32_t StoredMessages(const std::string& root) {
  std::int32_t total = 0;
  for (const sample::SampleConference& c : sample::kConferences) {
    const std::optional<Bytes> base = hostsim::ReadBytes(sample::SamplePath(root, c.MessagePath));
    // A base that is missing or shorter than four bytes adds nothing to the sum instead of failing
    // here.
    if (base && base->size() >= 4) total += hostsim::SimMbfValue(std::string_view(*base).substr(0, 4));
  }
  return total;
}

// ---- conference data

bool OptionBit(std::string_view options, std::size_t first_byte, int bit) {
  // Bits are taken from the lowest upwards in each byte. With first_byte 6, bit 10 is found in
  // byte 7 at position 2.
  return (ByteAt(options, first_byte + static_cast<std::size_t>(bit / 8)) >> (bit % 8)) & 1;
}

}  // namespace

// At most count - 1 marks are cut at, so any further marks stay in the last part. With a count of
// 3, an input holding one mark gives two parts and an empty third. The parts are views into the
// input and must not outlive it.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t mark = input.find(kPartMark);
    if (mark == std::string_view::npos) break;
    parts.push_back(input.substr(0, mark));
    input.remove_prefix(mark + kPartMark.size());
  }
  parts.push_back(input);
  // Parts that the input did not supply become empty views, so callers can index every part
  // without a check.
  parts.resize(count);
  return parts;
}

// SplitParts with the same count gives these parts back only if none but the last holds the mark
// itself.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartMark;
    out += parts[i];
  }
  return out;
}

const std::string& ScratchDirectory() {
  // Never freed: the exit handler that removes it runs after static destructors.
  static const std::string* dir = [] {
    // mkdtemp writes the chosen name over the six X characters, so it needs this string's own
    // writable buffer.
    std::string pattern = (fs::temp_directory_path() / "satchel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Failure("cannot make a scratch directory");
    auto* made = new std::string(pattern);
    std::atexit([] {
      // The error code keeps a failed removal from throwing out of an exit handler, which would
      // end the process by std::terminate.
      std::error_code ec;
      fs::remove_all(ScratchDirectory(), ec);
    });
    return made;
  }();
  return *dir;
}

void FuzzReplyImport(std::string_view input) {
  // The node is started on the first input and then reused, because writing and starting a sample
  // node for every input would be slow. In return, whatever an import changes must be put back by
  // hand below.
  static ReplyNode node;
  ScopedEnv drive("SATCHEL_DRIVE_C", node.root);
  node.Restore();
  Session& s = node.door.s;
  // The caller's own conference flags and pointers, as the session began.
  static const HostState start = s.host;
  s.host.ConfSelected = start.ConfSelected;
  s.host.ConfRegistered = start.ConfRegistered;
  s.host.ConfLastRead = start.ConfLastRead;
  s.host.ConfHighMsg = start.ConfHighMsg;
  s.host.ConfLowMsg = start.ConfLowMsg;
  node.door.link.TakeSent();
  const std::vector<std::string_view> parts = SplitParts(input, 2);
  const std::string work = sample::SamplePath(node.root, sample::kWorkDir);
  Put(work + "/" + sample::kBbsId + ".MSG", parts[0]);
  // An empty second part means that the caller sent no such file, so one left by the previous
  // input has to go.
  fs::remove(work + "/TODOOR.EXT");
  if (!parts[1].empty()) Put(work + "/TODOOR.EXT", parts[1]);

  const std::int32_t before = StoredMessages(node.root);
  const ImportSummary summary = testing::ImportRepliesInWork(s);
  for (int c = 0; c < kConfSlots; ++c) {
    const auto k = static_cast<std::size_t>(c);
    // Availability is judged by the flags from the start, since the import may have changed the
    // current ones. The loop covers the slots past the conference count too, and those must not
    // change at all.
    if (c < s.host.ConferenceCount && IsAvailable(start, s.caller.SecurityLevel, c)) continue;
    // ConfLastRead is indexed one higher than the two flag tables: conference 0 has its pointer at
    // index 1.
    Check(s.host.ConfSelected[k] == start.ConfSelected[k] && s.host.ConfRegistered[k] == start.ConfRegistered[k] &&
              s.host.ConfLastRead[k + 1] == start.ConfLastRead[k + 1],
          "conference " + std::to_string(c) + ", not the caller's, was changed");
  }
  // The gain is read from the bases on disk, independently of the import's own count, so a reply
  // counted but not stored, or stored twice, shows up here.
  const std::int32_t added = StoredMessages(node.root) - before;
  Check(added == summary.imported, "the import counted " + std::to_string(summary.imported) +
                                            " replies but the bases gained " + std::to_string(added));
  Check(summary.ours || summary.imported == 0, "replies imported without the id check");
}

void FuzzDoorConfig(std::string_view input) {
  const std::string path = Dir("config") + "/SATCHEL.CFG";
  Put(path, input);
  DoorConfig c;
  try {
    c = ReadDoorConfigFile(path);
  } catch (const StartupError&) {
    // Refusing a malformed file is a proper outcome. Only a configuration that the door accepts
    // has to keep the limits below.
    return;
  }
  Check(!c.ArchiverTable.empty() && c.ArchiverTable.size() <= kMaxArchivers, "archiver table size");
  Check(c.RateLimitTable.size() == 6, "rate limit table size");
  Check(c.TaglineText.size() <= kTaglineWidth, "tagline longer than its field");
}

void FuzzDoorFiles(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 2);
  const std::string dir = Dir("door-node");
  const std::string info_path = dir + "/pcboard.sys";
  const std::string user_path = dir + "/USERS.SYS";
  Put(info_path, parts[0]);
  Put(user_path, parts[1]);

  Door door;
  Session& s = door.s;
  s.config.NodeDirectory = dir;
  // No configuration file is read in this target, so the session is given its six rate limits
  // directly.
  s.config.RateLimitTable = {"10", "20", "30", "40", "50", "60"};
  s.run.DoorUserFilePath = user_path;
  door.HangUpWhenRead();

  bool info_read = true;
  try {
    ReadDoorInfo(s);
  } catch (const StartupError&) {
    info_read = false;
  }
  // Length alone decides: a file of at least one record must be read whatever its bytes are, and a
  // shorter one must be refused.
  Check(info_read == (parts[0].size() >= kDoorInfoRecordSize), "door information file accepted wrongly");
  if (info_read) {
    // The return form is tried first because it must keep the length of the input file. The logoff
    // form then cuts or extends the file to its fixed size, after which that comparison would no
    // longer be possible.
    Check(WriteDoorInfoReturn(DoorInfoPath(s), 7), "the return form was not written");
    Check(SizeOf(info_path) == static_cast<long long>(parts[0].size()), "the return form changed the size");
    Check(WriteDoorInfoLogoff(DoorInfoPath(s), s.caller.DoorInfoRecord), "the logoff form was not written");
    Check(SizeOf(info_path) == static_cast<long long>(kDoorInfoLogoffSize), "the logoff form is not 141 bytes");
  }

  try {
    LoadDoorUser(s);
  } catch (const StartupError&) {
    // A file the door refused is never written over.
    SaveDoorUser(s);
    // The save was attempted on purpose after the failed load, and its result is ignored; what
    // counts is that the caller's bytes are still exactly as they were.
    Check(hostsim::ReadBytes(user_path) == Bytes(parts[1]), "a refused door user file was written");
    return;
  }
  Check(SaveDoorUser(s), "the door user file was not written");
  Check(SizeOf(user_path) == static_cast<long long>(parts[1].size()), "the door user file changed its size");

  // A second session reads the saved file with none of the first one's state, so a value that was
  // kept in memory but not written properly shows up as a difference.
  Door again;
  again.s.run.DoorUserFilePath = user_path;
  again.s.run.TodayStamp = s.run.TodayStamp;
  try {
    LoadDoorUser(again.s);
  } catch (const StartupError& e) {
    throw Failure("the door cannot read back its own door user file: " + e.message);
  }
  const HostState& a = s.host;
  const HostState& b = again.s.host;
  Check(a.ConferenceCount == b.ConferenceCount, "conference count changed");
  for (int i = 0; i < a.ConferenceCount; ++i) {
    // Pointers sit one place higher than the flags, so conference i is compared at i + 1 here and
    // at i in the next two lines.
    Check(a.ConfLastRead[i + 1] == b.ConfLastRead[i + 1], "pointer " + std::to_string(i) + " changed");
    Check(a.ConfRegistered[i] == b.ConfRegistered[i], "registration " + std::to_string(i) + " changed");
    Check(a.ConfSelected[i] == b.ConfSelected[i], "selection " + std::to_string(i) + " changed");
  }
  const CallerState& x = s.caller;
  const CallerState& y = again.s.caller;
  Check(x.ReceiveBulletins.on == y.ReceiveBulletins.on && x.ReceiveNewFiles.on == y.ReceiveNewFiles.on &&
            x.ReceiveFromYou.on == y.ReceiveFromYou.on && x.OnlyToYou.on == y.OnlyToYou.on &&
            x.IncludeAll.on == y.IncludeAll.on,
        "a packet setting changed");
}

// Options: conference count (2 bytes), current conference (2), security (2),
// then one registration bit per conference.
void FuzzConferenceData(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 4);
  const std::string_view options = parts[0];
  const std::string dir = Dir("conferences");
  const std::string data_path = dir + "/CNAMES.@@@";
  const std::string dir_list = dir + "/DIR.LST";
  const std::string bulletin_list = dir + "/BLT.LST";
  Put(data_path, parts[1]);
  Put(dir_list, parts[2]);
  Put(bulletin_list, parts[3]);

  Door door;
  Session& s = door.s;
  HostState& h = s.host;
  // The remainder keeps the count between 0 and kMaxConferences inclusive, so a door with no
  // conferences is tried as well.
  const int n = OptU16(options, 0) % (kMaxConferences + 1);
  h.ConferenceCount = n;
  // The tables are sized before the records are filled in. The width checks further down use
  // entries 1 to n, so n entries would be one too few.
  h.ConferenceTable.assign(static_cast<std::size_t>(n) + 2,
                           ConferenceEntry{std::string(confdata::kConfNameWidth, ' '),
                                           std::string(confdata::kConfMessagePathWidth, ' ')});
  h.ConfHighMsg.assign(static_cast<std::size_t>(n) + 1, 0);
  h.ConfLowMsg.assign(static_cast<std::size_t>(n) + 1, 0);
  // Both values are signed and unrestricted, so a negative security level or a current conference
  // outside the table is part of what is tried.
  s.caller.CurrentConference = GetI16(options, 2);
  s.caller.SecurityLevel = GetI16(options, 4);
  for (int c = 0; c < n; ++c) h.ConfRegistered[c] = OptionBit(options, 6, c);

  const std::vector<ConferenceRecord> records = ReadConferenceData(data_path, n);
  // The number of records follows the count asked for and not the length of the file; an empty
  // file must still give n of them.
  Check(records.size() == static_cast<std::size_t>(n), "one record per conference");
  FillConferenceTables(h, s.caller.CurrentConference, records);
  h.DirectoryList = ReadDirectoryList(dir_list);
  h.BulletinList = ReadBulletinList(bulletin_list);
  Check(h.BulletinList.size() <= confdata::kMaxBulletins, "more than 100 bulletins");
  for (const DirectoryEntry& d : h.DirectoryList)
    Check(d.description.size() <= confdata::kDirDescriptionWidth, "directory description too long");
  for (int i = 1; i <= n; ++i) {
    Check(h.ConferenceTable[i].ConfName.size() == confdata::kConfNameWidth, "name not 25 wide");
    Check(h.ConferenceTable[i].ConfMessagePath.size() == confdata::kConfMessagePathWidth, "path not 40 wide");
  }

  std::vector<bool> usable(static_cast<std::size_t>(n));
  // Availability is noted before the scan list is built, so the list is compared with an answer
  // that building it cannot have influenced.
  for (int c = 0; c < n; ++c) usable[c] = IsAvailable(h, s.caller.SecurityLevel, c);
  const int last = BuildScanList(h, s.caller.SecurityLevel);
  // For an empty list the last index is -1.
  Check(last == static_cast<int>(h.ScanList.size()) - 1, "BuildScanList returned the wrong last index");
  // The two are walked side by side, so the list must hold exactly the usable conferences,
  // ascending and without repeats. If 0, 2 and 5 are usable, the list 0, 2, 5 passes with next at
  // 3, while 0, 2, 2 fails when 5 is reached.
  std::size_t next = 0;
  for (int c = 0; c < n; ++c) {
    if (!usable[c]) continue;
    Check(next < h.ScanList.size() && h.ScanList[next] == c, "conference " + std::to_string(c) + " not scanned");
    Check(h.ConfRegistered[c], "a scanned conference is not registered");
    ++next;
  }
  Check(next == h.ScanList.size(), "the scan list holds a conference the caller may not use");
}

// Options: flags (only to you, mail to ALL, from you), first and last index
// position (2 bytes each; a last of 0 means all), the message limit.
void FuzzMessageExport(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 3);
  const std::string_view options = parts[0];
  const std::string dir = Dir("export");
  const std::string base = dir + "/MSGS";
  const std::string work = Dir("export/work");
  Put(base, parts[1]);
  Put(base + ".NDX", parts[2]);

  Door door;
  Session& s = door.s;
  const std::uint8_t flags = ByteAt(options, 0);
  s.caller.OnlyToYou = LetterToFlag((flags & 1) ? "Y" : "N");
  s.caller.IncludeAll = LetterToFlag((flags & 2) ? "Y" : "N");
  s.caller.ReceiveFromYou = LetterToFlag((flags & 4) ? "Y" : "N");
  const std::int32_t first = OptU16(options, 1);
  // First and last are taken as they come, so a range that ends before it begins is possible and
  // must still finish as Done.
  const std::int32_t last = OptU16(options, 3) == 0 ? INT32_MAX : OptU16(options, 3);
  // A zero leaves the session's default limit in place instead of asking for no messages.
  if (ByteAt(options, 5) != 0) s.run.MaxMessages = ByteAt(options, 5);
  s.config.TaglineText = sample::kTagline;
  s.config.WorkDirectory = work;
  s.host.ConferenceCount = 1;
  s.host.ConferenceTable.assign(2, ConferenceEntry{std::string(25, ' '), base});
  door.HangUpWhenRead();

  OpenPacket packet;
  // The packet files are created first, and the conference index is opened only if that worked.
  Check(CreatePacketFiles(s, packet) && OpenConferenceIndex(packet.ConferenceIndex, work, 0),
        "packet files not created");
  const ConferenceExport e = ExportConference(s, packet, 0, first, last, 0);
  const std::string index_path = packet.ConferenceIndex.Path;
  // The block number and the index path are taken while the packet is open, but the sizes are
  // compared only after closing, when everything has been written out.
  const std::int32_t running_block = packet.Messages.RunningBlock();
  Check(ClosePacketFiles(packet), "packet files not written");
  Check(e.result == ExportResult::Done, "the export did not finish");

  Check(e.ConfCaptured <= s.run.MaxMessages, "more messages than the limit");
  Check(e.ConfPersonal <= e.ConfCaptured, "more addressed to the caller than exported");
  // The running block is the number of the next block to be written, counted from 1. After three
  // blocks it is 4, and the file is 3 * 128 = 384 bytes long.
  Check(SizeOf(work + "/" + kMessagesFileName) == (running_block - 1) * 128LL,
        "MESSAGES.DAT does not end where the running block says");
  // The division drops a partial record, so the remainder is checked as well; otherwise a torn
  // last record would pass.
  const long long records = SizeOf(index_path) / static_cast<long long>(qwkndx::kRecord);
  Check(SizeOf(index_path) % static_cast<long long>(qwkndx::kRecord) == 0 && records == e.ConfCaptured,
        "the conference index does not hold one record per message");
  Check(SizeOf(work + "/" + kPersonalIndexName) <= SizeOf(index_path), "more personal than exported");
}

// Options: flags (local, graphics, non-stop, ANSI byte in bits 3-4), page
// length. The third part is what the caller types while the file shows.
void FuzzDisplayFile(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 3);
  const std::string_view options = parts[0];
  const std::string path = Dir("display") + "/SHOW.TXT";
  Put(path, parts[1]);

  Door door;
  Session& s = door.s;
  const std::uint8_t flags = ByteAt(options, 0);
  s.term.LocalMode = flags & 1;
  s.term.GraphicsMode = flags & 2;
  s.run.GoodbyeAfterTransfer = flags & 4;
  // The two bits give a value from 0 to 3, so values beyond a plain yes or no are tried too.
  s.term.AnsiCapable = (flags >> 3) & 3;
  if (ByteAt(options, 1) != 0) s.caller.PageLength = ByteAt(options, 1);
  door.link.Type(parts[2]);
  // Page prompts are answered by the caller's bytes; when those run out the
  // caller hangs up, or in a local session the sysop presses Enter.
  door.console.on_poll = [&door] {
    // The caller's bytes always go first. After them a local session gets Enter at each poll, as
    // there is no carrier to drop, and a remote one ends by hanging up.
    if (!door.link.input.empty()) return platform::kNoKey;
    if (door.s.term.LocalMode) return static_cast<int>('\r');
    door.link.carrier = false;
    return platform::kNoKey;
  };
  ShowDisplayFile(s, path);
  Check(!s.run.SessionEnding || s.run.EndKind == SessionEnd::Abnormal, "a display file logged the caller off");
}

// Options: flags (upper case, hot keys, quiet, chat, graphics, wait for the
// keyboard timeout instead of hanging up), the input length, valid keys.
void FuzzReadLine(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 2);
  const std::string_view options = parts[0];
  const std::uint8_t flags = ByteAt(options, 0);
  Door door;
  Session& s = door.s;
  s.term.GraphicsMode = flags & 16;
  door.link.Type(parts[1]);
  // With bit 32 set the carrier stays up after the last byte, so the wait has to end by the
  // keyboard timeout instead.
  if (!(flags & 32)) door.HangUpWhenRead();

  // The cap bounds the loop even if answers keep coming back without using up any input.
  constexpr int kMaxAnswers = 256;
  for (int answers = 0; answers < kMaxAnswers && !s.run.SessionEnding; ++answers) {
    // An empty input still gets one ReadLine call. After that, both the line and the type-ahead
    // must be used up before the loop stops, since bytes may already have moved from one to the
    // other.
    if (door.link.input.empty() && s.input.TypeAhead.empty() && answers > 0) break;
    // Chat mode is set again for each answer, so a change made during one call does not carry over
    // to the next.
    s.term.ChatMode = flags & 8;
    // The valid keys are the option bytes from the third on. The min matters because substr throws
    // when its start lies past the end: with a single option byte it starts at 1 and gives an
    // empty string.
    const Prompt prompt{.length = ByteAt(options, 1),
                        .upper_case = (flags & 1) != 0,
                        .hot_key = (flags & 2) != 0,
                        .valid_keys = std::string(options.substr(std::min<std::size_t>(options.size(), 2))),
                        .quiet = (flags & 4) != 0};
    const Answer answer = ReadLine(s, prompt);
    // Only the sysop's keys and the commands log off or return to the BBS.
    Check(!s.run.SessionEnding || s.run.EndKind == SessionEnd::Abnormal,
          "ReadLine ended the session on the caller's bytes as the sysop's keys would");
    // An answer's key is its first character; a sysop's key that took the
    // prompt gives 0 and no text.
    const int expected = answer.text.empty() ? -1 : static_cast<unsigned char>(answer.text[0]);
    Check(answer.key == expected || (answer.key == 0 && answer.text.empty()) || s.run.SessionEnding,
          "the answer's key is not its first character");
  }
}

std::span<const NamedTarget> AllTargets() {
  // The table is static because the returned span only points at it and has to stay valid after
  // the call.
  static const NamedTarget kTargets[] = {
      {"reply_import", FuzzReplyImport},     {"door_config", FuzzDoorConfig},
      {"door_files", FuzzDoorFiles},         {"conference_data", FuzzConferenceData},
      {"message_export", FuzzMessageExport}, {"display_file", FuzzDisplayFile},
      {"read_line", FuzzReadLine},
  };
  return kTargets;
}

}  // namespace satchel::fuzz
