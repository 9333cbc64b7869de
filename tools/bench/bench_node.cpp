// The large bench node: the sample node with 20 conferences, big message
// bases, a reply file of 10,000 replies and a 100 MB file listing.
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "bench/bench.h"
#include "mkbbs/host_sim.h"

namespace satchel::bench {

using namespace hostsim;

namespace {

// A fixed seed: every bench node holds the same bytes.
class Random {
 public:
  // This is a 64-bit xorshift generator. A state of zero would yield zero for ever, so the seed
  // must not be zero; from any other state the steps never reach it.
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1; n must be positive, since 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_ = 0x5EED5A7C8E1ULL;
};

const char* const kWords[] = {
    "the",     "message", "board",  "reply",   "modem",   "packet", "reader", "offline", "file",
    "upload",  "caller",  "sysop",  "door",    "config",  "node",   "baud",   "zmodem",  "archive",
    "thanks",  "for",     "your",   "help",    "with",    "this",   "that",   "question", "answer",
    "program", "version", "works",  "fine",    "again",   "today",  "weekend", "meeting", "club",
    "and",     "but",     "not",    "because", "should",  "would",  "could",  "maybe",   "really",
    "new",     "old",     "better", "faster",  "driver",  "serial", "port",   "setting", "manual"};
// The count follows the list by itself, but adding or removing a word changes which words the same
// draws pick, and so the node's contents. kNodeStamp has to change with it.
constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);

// Text of about `length` bytes, lines ended by 0xE3, never longer.
Bytes Prose(Random& r, std::size_t length) {
  Bytes text;
  std::string line;
  // The test keeps room for the pending line and its end mark, so flushing that line inside the
  // loop can't pass the length. Lines break once they exceed 60 characters. A last line that
  // doesn't fit is dropped, which can leave the text well short; TextOfBlocks makes up for that.
  while (text.size() + line.size() + 1 < length) {
    const char* w = kWords[r.Below(kWordCount)];
    if (line.size() > 60) {
      text += line;
      text += '\xE3';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += w;
  }
  if (!line.empty() && text.size() + line.size() + 1 <= length) {
    text += line;
    text += '\xE3';
  }
  return text;
}

// A text that fills text_blocks blocks: its last block at least partly used.
Bytes TextOfBlocks(Random& r, int text_blocks) {
  if (text_blocks <= 0) return {};
  // The lowest length that still needs the last block: for 3 blocks this is 2 * 128 + 1 = 257, and
  // the draw below gives 257 to 384.
  const std::size_t low = static_cast<std::size_t>(text_blocks - 1) * 128 + 1;
  const std::size_t length = low + static_cast<std::size_t>(r.Below(128));
  Bytes text = Prose(r, length);
  // Dots make up the shortfall to the lowest length, so the number of blocks is exact whatever
  // Prose returned.
  if (text.size() < low) text.append(low - text.size(), '.');
  return text;
}

const char* const kOthers[] = {sample::kOtherUser1, sample::kOtherUser2};

SimMessage ExportMessage(Random& r, int conference, std::int32_t n) {
  SimMessage m;
  m.Number = n;
  char date[16];
  // Days stop at 28, so each date exists in its month. Message 13 gets 02-14-26; dates don't rise
  // with the message number.
  std::snprintf(date, sizeof date, "%02d-%02d-26", 1 + n % 12, 1 + n % 28);
  m.Date = date;
  m.Time = "12:34";
  m.From = kOthers[n % 2];
  // Every fiftieth message goes to the caller. Of the others, each third goes to the user who
  // isn't its sender, as the index is shifted by one, and the rest go to ALL.
  m.To = n % 50 == 0 ? sample::kCallerName : n % 3 == 0 ? kOthers[(n + 1) % 2] : "ALL";
  m.Subject = "Topic " + std::to_string(n % 97) + " in " + std::to_string(conference);
  if (n > 1 && n % 7 == 0) m.Reference = n - 1;
  m.Text = TextOfBlocks(r, r.Below(20));  // header + 0..19 text blocks: 1-20 blocks
  return m;
}

SimMessage FilterMessage(Random& r, std::int32_t n) {
  // The addressee and text made here are replaced below, but making them still uses up random
  // draws, so skipping that work would change all later contents. The subject names conference 8
  // for whichever base the message is put in.
  SimMessage m = ExportMessage(r, kFilterFirst, n);
  // The remainder 500 picks messages 500, 1500 and so on up to 24500, which makes 25 for the
  // caller in a base of 25,000.
  m.To = n % kToCallerEvery == kToCallerEvery / 2 ? sample::kCallerName : n % 3 == 0 ? kOthers[n % 2] : "ALL";
  m.Text = TextOfBlocks(r, 1 + r.Below(3));
  return m;
}

std::string ConferenceName(int c) {
  if (c < kFilterFirst) return "Export " + std::to_string(c + 1);
  if (c < kReplyFirst) return "Filter " + std::to_string(c - kFilterFirst + 1);
  return "Replies " + std::to_string(c - kReplyFirst + 1);
}

std::string BaseDosPath(int c) { return "C:\\BENCH\\MSGS\\CONF" + std::to_string(c); }

// Numbering starts at 1 without gaps, so this is both the highest message number and the number of
// messages. WriteNode also uses it as a last-read mark.
std::int32_t HighOf(int c) {
  if (c < kFilterFirst) return kExportPerConference;
  if (c < kReplyFirst) return kFilterPerConference;
  return 100;
}

// Block 1 holds the BBS identifier; each reply then its header and text.
Bytes ReplyFile(Random& r) {
  Bytes file = PadField(sample::kBbsId, 128);
  const char* const to[] = {"ALL", sample::kOtherUser1, sample::kOtherUser2, "ALL", "SOMEBODY NEW"};
  for (int i = 0; i < kRepliesInPacket; ++i) {
    // Replies 0 to 49 go to conference 16, 50 to 99 to 17, and after conference 19 the cycle
    // returns to 16 at reply 200.
    const int conference = kReplyFirst + (i / kReplyRun) % kReplyConferences;
    Bytes text = TextOfBlocks(r, 1 + r.Below(7));
    // The text is filled with blanks to whole blocks before they are counted: 130 bytes become
    // 256, and with the header the count is 3. Counting first would round down.
    text.resize((text.size() + 127) / 128 * 128, ' ');
    const std::size_t blocks = text.size() / 128 + 1;
    Bytes h(128, ' ');
    PutField(h, 1, std::to_string(conference), 7);
    PutField(h, 8, "03-15-26", 8);
    PutField(h, 16, "21:05", 5);
    PutField(h, 21, to[i % 5], 25);
    PutField(h, 46, sample::kCallerName, 25);
    PutField(h, 71, "Re: Topic " + std::to_string(i % 97), 25);
    // The number is between 1 and 90, so it always exists in the reply bases, which hold 100
    // messages.
    if (i % 3 == 0) PutField(h, 108, std::to_string(1 + i % 90), 8);
    PutField(h, 116, std::to_string(blocks), 6);
    h[122] = '\xE1';
    // The conference is stored a second time in binary, low byte first, besides the digits at
    // position 1.
    h[123] = static_cast<char>(conference & 0xFF);
    h[124] = static_cast<char>(conference >> 8);
    file += h;
    file += text;
  }
  return file;
}

// About 100 MB of entries; one in a hundred dated after the last visit.
void WriteListing(Random& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  std::string chunk = "Bench listing\r\nFilename       Size   Date    Description\r\n" + std::string(78, '=') + "\r\n";
  // Only chunks already written count towards the target, and they go out at a little over 1 MiB
  // each, so the listing ends somewhat above 100 MB.
  const long long target = 100LL * 1000 * 1000;
  long long written = 0;
  for (int n = 0; written < target; ++n) {
    SimListingEntry e;
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", n);
    e.Name = name;
    e.Size = 1000 + r.Below(900000);
    const bool fresh = r.Below(100) == 0;
    // Year 26 puts an entry on or after kListingVisit whatever its month and day; the others fall
    // in 24 or 25, before it.
    e.Year = fresh ? 26 : 24 + r.Below(2);
    e.Month = 1 + r.Below(12);
    e.Day = 1 + r.Below(28);
    e.Description = TrimField(std::string_view(Prose(r, 40))) ;
    for (char& c : e.Description)
      if (c == '\xE3') c = ' ';
    chunk += ListingEntryLine(e) + "\r\n";
    for (int k = r.Below(3); k > 0; --k) {
      std::string more = Prose(r, 44);
      for (char& c : more)
        if (c == '\xE3') c = ' ';
      chunk += ListingContinuationLine(TrimField(std::string_view(more))) + "\r\n";
    }
    if (chunk.size() > (1u << 20)) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      written += static_cast<long long>(chunk.size());
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteNode(const NodePaths& node) {
  const std::string& root = node.root;
  auto path = [&](const std::string& dos) { return Native(root, dos); };
  // The sample node goes first, so that the bench's own files written below replace any it has at
  // the same paths.
  sample::WriteSampleNode(root);
  // One generator serves the bases, the replies and the listing in turn. Adding a draw or changing
  // the order shifts everything generated after it.
  Random r;

  DoorConfigDesc cfg;
  cfg.NodeDirectory = sample::kNodeDir;
  cfg.WorkDirectory = sample::kWorkDir;
  cfg.ProtocolListPath = sample::kProtocolListPath;
  cfg.WelcomeFile = sample::kWelcomeFile;
  cfg.NewsFile = sample::kNewsFile;
  cfg.GoodbyeFile = sample::kGoodbyeFile;
  cfg.Archivers = {{"ZIP", "unzip -o -j -qq", "zip -q -j"}};
  cfg.LocalUploadPath = sample::kLocalUploadPath;
  cfg.LocalDownloadPath = sample::kLocalDownloadPath;
  cfg.Tagline = "Satchel bench node";
  cfg.RateLimits.assign(6, std::to_string(kMessageLimit));
  WriteBytes(path(std::string(sample::kHomeDir) + "\\satchel.cfg"), DoorConfigText(cfg));

  DoorInfoDesc info;
  info.ConnectSpeed = kBenchConnectSpeed;
  info.FirstName = sample::kFirstName;
  info.UserName = sample::kCallerName;
  info.UserRecordNumber = sample::kCallerRecord;
  info.MinutesAllowed = kBenchMinutes;
  info.MinutesBefore = 0;
  WriteBytes(path(std::string(sample::kNodeDir) + "\\PCBOARD.SYS"), DoorInfoRecord(info));

  DoorUserDesc user;
  user.N = kConferenceCount;
  // Rounds up to whole bytes: 20 conferences give 27 / 8 = 3.
  user.B = (kConferenceCount + 7) / 8;
  user.UserName = sample::kCallerName;
  user.Expert = 1;
  user.SecurityLevel = sample::kCallerSecurity;
  AppRecordDesc app;
  app.ReceiveBulletins = false;
  app.ReceiveNewFiles = false;
  user.App = app;
  std::vector<SimConference> confs;
  for (int c = 0; c < kConferenceCount; ++c) {
    // A mark of 0 leaves all messages of the export conferences unread, while the others are
    // marked as read to the end. Only the export ones are selected below.
    user.LastRead.push_back(c < kFilterFirst ? 0 : HighOf(c));
    user.Registered.push_back(c);
    if (c < kFilterFirst) user.Selected.push_back(c);
    SimConference sc;
    sc.Name = ConferenceName(c);
    sc.MessagePath = BaseDosPath(c);
    sc.UploadDir = sample::kUploadListing;
    sc.BulletinList = sample::kBulletinList;
    sc.DirList = sample::kDirList;
    confs.push_back(sc);

    SimBase base;
    base.LowMessage = 1;
    for (std::int32_t n = 1; n <= HighOf(c); ++n)
      base.Messages.push_back(c < kFilterFirst ? ExportMessage(r, c, n) : FilterMessage(r, n));
    WriteMessageBase(node.Base(c), base);
    // The same messages are written once more at a separate path, so an untouched copy exists
    // beside the base that replies go into.
    if (c >= kReplyFirst) WriteMessageBase(node.PristineReplyBase(c), base);
  }
  WriteBytes(path(std::string(sample::kNodeDir) + "\\USERS.SYS"), DoorUserFile(user));
  WriteBytes(path(std::string(sample::kConferenceData) + ".@@@"), ConferenceDataFile(confs));

  WriteBytes(node.ReplyFile(), ReplyFile(r));
  WriteListing(r, node.Listing());
  // The stamp must come last: if writing stops earlier, the node has no stamp and the next call
  // builds it again.
  WriteBytes(node.Stamp(), kNodeStamp);
}

}  // namespace

std::string NodePaths::Base(int conference) const { return Native(root, BaseDosPath(conference)); }
std::string NodePaths::PristineReplyBase(int conference) const {
  return root + "/BENCH/PRISTINE/CONF" + std::to_string(conference);
}
std::string NodePaths::ReplyFile() const { return root + "/BENCH/SATDEMO.MSG"; }
std::string NodePaths::Listing() const { return root + "/BENCH/BIGLIST"; }
std::string NodePaths::Scratch() const { return root + "/BENCH/OUT"; }
std::string NodePaths::DoorDir() const { return Native(root, sample::kHomeDir); }
std::string NodePaths::Stamp() const { return root + "/BENCH/STAMP"; }

bool EnsureBenchNode(const NodePaths& node, bool& made) {
  made = false;
  std::ifstream in(node.Stamp(), std::ios::binary);
  // A missing stamp file reads as an empty string, which differs from kNodeStamp and so leads to a
  // new node.
  std::string stamp((std::istreambuf_iterator<char>(in)), {});
  if (stamp == kNodeStamp) return true;
  try {
    // Everything under the root is deleted, not just files the bench made, so the root must be a
    // directory set aside for it.
    RemoveTree(node.root);
    MakeTree(node.root);
    WriteNode(node);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "satchel-bench: cannot write the bench node: %s\n", e.what());
    return false;
  }
  made = true;
  return true;
}

}  // namespace satchel::bench
