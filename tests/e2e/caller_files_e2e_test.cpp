// What a hostile caller keeps in the work directory: files named like the
// commands of the door's batch files, directories where the packet's files
// go, and a packet that unpacks to far more than it weighs. None of it may
// run, stay behind, or fill the disk; the caller's replies still arrive.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

using CallerFilesE2e = NodeTest;

constexpr auto kUploadEnds = std::chrono::seconds(60);
constexpr char kPressEnter[] = "Press (Enter) ";

std::int32_t HighOf(const SampleNode& node, int conference) {
  return hostsim::ReadMessageBaseBack(BasePath(node, conference)).High;
}

// A session from the command prompt: U with sz sending `files` (relative to
// dir, sz's own options first), the door's answer up to the Enter prompt,
// and G.
struct Session {
  explicit Session(const SampleNode& node, std::vector<std::string> env = {}) {
    started = node.StartDoor(caller, std::move(env)) && caller.Expect(kPromptText);
  }
  std::string Upload(const std::string& dir, const std::vector<std::string>& files) {
    caller.TakeOutput();
    if (!caller.Send("U\r") || !caller.Expect(kStartSending)) return "no upload prompt: " + caller.output();
    std::vector<std::string> argv{"sz", "-q"};
    argv.insert(argv.end(), files.begin(), files.end());
    EXPECT_EQ(caller.RunOnCallerSide(argv, dir), 0);
    EXPECT_TRUE(caller.Expect(kPressEnter, kUploadEnds)) << caller.output();
    return caller.output();
  }
  int Goodbye() {
    if (!caller.AnswerEnter(kPromptText) || !caller.Send("G\r")) return -1;
    return caller.WaitExit(kUploadEnds);
  }
  PtyCaller caller;
  bool started = false;
};

// Every name the door's batch files run, as a caller would plant them: a
// batch file that copies the host's user file out, or a program that marks
// that it ran.
TEST_F(CallerFilesE2e, FilesNamedLikeTheBatchCommandsNeverRunAndTheReplyIsImported) {
  CallerDir dir;
  const std::string packet = WriteReplyPacket(dir.path(), {TestReply{}});
  ASSERT_FALSE(packet.empty());
  const std::string ran = node.root() + "/RAN";
  std::vector<std::string> files{"SATDEMO.REP"};
  for (const char* word : {"SCROLL", "Scroll", "scroll", "RZ", "rz", "UNZIP", "unzip", "SZ", "ZIP"}) {
    for (const char* ext : {".BAT", ".bat", ".COM", ".EXE", ".exe", ""}) {
      const std::string name = std::string(word) + ext;
      if (std::string(ext) == ".BAT" || std::string(ext) == ".bat") {
        hostsim::WriteBytes(dir.path() + "/" + name,
                            "COPY C:\\BBS\\MAIN\\USERS C:\\RAN-" + std::string(word) + "\r\n");
      } else {
        hostsim::WriteBytes(dir.path() + "/" + name, "#!/bin/sh\necho " + name + " >> '" + ran + "'\n");
        ASSERT_EQ(::chmod((dir.path() + "/" + name).c_str(), 0755), 0);
      }
      files.push_back(name);
    }
  }
  const std::int32_t high = HighOf(node, kRegisteredConf);

  Session call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(dir.path(), files);
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(call.Goodbye(), 0);

  EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
  EXPECT_FALSE(std::filesystem::exists(ran)) << ReadFile(ran);
  for (const auto& e : std::filesystem::directory_iterator(node.root()))
    EXPECT_NE(e.path().filename().string().rfind("RAN-", 0), 0u) << e.path() << " was written by a caller's file";
}

// rz makes the directories of a path sent with sz -f: caller A plants
// directories under the names of the packet's message file and of the
// reply file; the next caller still downloads and uploads.
TEST_F(CallerFilesE2e, DirectoriesPlantedInTheWorkDirectoryAreGoneForTheNextCaller) {
  CallerDir dir;
  for (const char* planted : {"MESSAGES.DAT/x", "SATDEMO.MSG/x", "SATDEMO.MSG/deeper/y"})
    hostsim::WriteBytes(dir.path() + "/" + planted, "planted");
  const std::string work = NativeOf(node, sample::kWorkDir);
  const std::string door_info = ReadFile(node.DoorInfo());
  {
    Session a(node);
    ASSERT_TRUE(a.started) << a.caller.output();
    const std::string screen = a.Upload(dir.path(), {"-f", "MESSAGES.DAT/x", "SATDEMO.MSG/x", "SATDEMO.MSG/deeper/y"});
    EXPECT_NE(screen.find(", no packet was received."), std::string::npos) << screen;
    EXPECT_EQ(a.Goodbye(), 0);
  }
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(work, ec)) << "left after logoff";

  // The host brings the next caller in; A's directories are planted again
  // before each of B's commands, as a caller on a node sharing the work
  // directory could.
  hostsim::WriteBytes(node.DoorInfo(), door_info);
  for (const char* planted : {"MESSAGES.DAT/x", "SATDEMO.MSG/x"}) hostsim::WriteBytes(work + "/" + planted, "planted");
  Session b(node);
  ASSERT_TRUE(b.started) << b.caller.output();
  ASSERT_TRUE(b.caller.Send("D\r") && b.caller.Expect(kConfirmPrompt)) << b.caller.output();
  ASSERT_TRUE(b.caller.Send("Y\r") && b.caller.Expect(kTransferPrompt) && b.caller.Send("\r"));
  CallerDir got;
  EXPECT_EQ(ReceiveByZmodem(b.caller, got.path()), 0);
  ASSERT_TRUE(b.caller.Expect(kResendPrompt) && b.caller.Send("N\r")) << b.caller.output();
  ASSERT_TRUE(b.caller.Expect(kPromptText)) << b.caller.output();
  EXPECT_FALSE(FindInDir(got.path(), "SATDEMO.QWK").empty());

  for (const char* planted : {"SATDEMO.MSG/x", "SATDEMO.REP/x"}) hostsim::WriteBytes(work + "/" + planted, "planted");
  CallerDir up;
  ASSERT_FALSE(WriteReplyPacket(up.path(), {TestReply{}}).empty());
  const std::int32_t high = HighOf(node, kRegisteredConf);
  const std::string screen = b.Upload(up.path(), {"SATDEMO.REP"});
  EXPECT_NE(screen.find("A total of 1 messages have been imported."), std::string::npos) << screen;
  EXPECT_EQ(b.Goodbye(), 0);
  EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
}

// A small filesystem of its own for the work directory, as a full disk
// would be; nothing when it cannot be mounted here (not root).
struct SmallDisk {
  explicit SmallDisk(const std::string& dir, const std::string& size = "8m") : dir_(dir) {
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted = false;

 private:
  std::string dir_;
};

// The most the work directory's disk held while it was watched, sampled
// every millisecond: its used space when it is a disk of its own, else the
// blocks of the files in it.
class DiskWatch {
 public:
  DiskWatch(std::string dir, bool own_disk) : dir_(std::move(dir)), own_disk_(own_disk) {
    thread_ = std::thread([this] {
      while (!stop_) {
        peak_ = std::max(peak_.load(), Used());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~DiskWatch() { Stop(); }
  long long Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }

 private:
  long long Used() const {
    if (own_disk_) {
      struct statvfs v {};
      if (::statvfs(dir_.c_str(), &v) != 0) return 0;
      return static_cast<long long>(v.f_blocks - v.f_bfree) * static_cast<long long>(v.f_frsize);
    }
    long long used = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) == 0) used += static_cast<long long>(st.st_blocks) * 512;
    }
    return used;
  }
  std::string dir_;
  bool own_disk_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> peak_{0};
  std::thread thread_;
};

// zip of `count` names for one file of `size` zeros (hard links, so that
// the scratch directory holds it once), and the reply file; every member
// but the reply file then claims 4 bytes when `lie`.
std::string ZerosPacket(const std::string& dir, int count, std::size_t size, bool lie) {
  const std::string build = dir + "/build";
  std::filesystem::create_directories(build);
  hostsim::WriteBytes(build + "/SATDEMO.MSG", ReplyFileBytes({TestReply{}}));
  hostsim::WriteBytes(build + "/Z0", std::string(size, '\0'));
  std::vector<std::string> argv{"zip", "-q", "-1", "-j", dir + "/made.zip", "Z0"};
  for (int k = 1; k < count; ++k) {
    std::filesystem::create_hard_link(build + "/Z0", build + "/Z" + std::to_string(k));
    argv.push_back("Z" + std::to_string(k));
  }
  argv.push_back("SATDEMO.MSG");
  if (testing::Run(argv, build) != 0) return "";
  std::filesystem::remove_all(build);
  std::string zip = ReadFile(dir + "/made.zip");
  std::filesystem::remove(dir + "/made.zip");
  if (lie) zip = testing::WithClaimedSizes(zip, 4, "SATDEMO.MSG");
  hostsim::WriteBytes(dir + "/SATDEMO.REP", zip);
  return zip;
}

// Packets that unpack to far more than they weigh: 100 MB of zeros in one
// member; three 60 MB members whose headers claim 4 bytes each, each within
// the limit alone; 200 members of 900 KB, each within a limit of 1 MB,
// claiming 4 bytes. The work directory is a disk of its own (8 MB for the
// zeros, room for all of the lying members otherwise), watched during the
// upload: it never
// holds more than the packet and the limit, the caller is told, nothing is
// imported, the work directory is empty again, and the next packet goes in.
TEST_F(CallerFilesE2e, APacketThatUnpacksToTooMuchIsRefusedAndTheDiskStaysFree) {
  struct Case {
    const char* name;
    int members;
    std::size_t member_size;
    bool lie;
    const char* limit;  // nullptr: the default
    const char* disk;   // big enough for all of the lying members
  } cases[] = {
      {"100 MB of zeros", 1, 100'000'000, false, nullptr, "8m"},
      {"three members of 60 MB claiming 4 bytes", 3, 60'000'000, true, nullptr, "200m"},
      {"200 members of 900 KB claiming 4 bytes", 200, 900'000, true, "1000000", "200m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    CallerDir dir;
    const std::string work = NativeOf(node, sample::kWorkDir);
    SmallDisk disk(work, c.disk);
    // Without a disk of its own the honest zeros meet a lower limit.
    std::string limit = c.limit != nullptr ? c.limit : disk.mounted || c.lie ? "67108864" : "4000000";
    const std::string packet = ZerosPacket(dir.path(), c.members, c.member_size, c.lie);
    ASSERT_FALSE(packet.empty());
    const std::int32_t high = HighOf(node, kRegisteredConf);

    Session call(node, {"SATCHEL_UNPACK_LIMIT=" + limit});
    ASSERT_TRUE(call.started) << call.caller.output();
    DiskWatch during(work, disk.mounted);
    const std::string screen = call.Upload(dir.path(), {"SATDEMO.REP"});
    const long long peak = during.Stop();
    EXPECT_NE(screen.find("\r\nYour reply packet unpacks to more than " + limit + " bytes; nothing was imported.\r\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("A total of"), std::string::npos) << screen;
    constexpr long long kSlack = 2'000'000;
    EXPECT_LE(peak, static_cast<long long>(packet.size()) + std::stoll(limit) + kSlack)
        << "the work directory's disk held " << peak << " bytes";
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(work, ec)) << "the packet and what it unpacked are removed";
    EXPECT_EQ(HighOf(node, kRegisteredConf), high);
    // The sysop reads that it was refused and why.
    const std::string log = ReadFile(node.DoorDir() + "/SATCHEL.ERR");
    EXPECT_NE(log.find(" unpacking C:\\BBS\\NODE1\\WORK\\SATDEMO.REP: it unpacks to more than SATCHEL_UNPACK_LIMIT, " +
                       limit + " bytes; refused\r\n"),
              std::string::npos)
        << log;

    // The disk is free for the next packet of the same call.
    CallerDir next;
    ASSERT_FALSE(WriteReplyPacket(next.path(), {TestReply{}}).empty());
    ASSERT_TRUE(call.caller.AnswerEnter(kPromptText)) << call.caller.output();
    const std::string again = call.Upload(next.path(), {"SATDEMO.REP"});
    EXPECT_NE(again.find("A total of 1 messages have been imported."), std::string::npos) << again;
    EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
    EXPECT_EQ(call.Goodbye(), 0);
  }
}

// A reply packet made for another BBS: the caller is told whose it is,
// nothing is stored, and the upload still counts.
TEST_F(CallerFilesE2e, AReplyPacketForAnotherBbsIsNamedAndStillCounted) {
  CallerDir dir;
  std::vector<testing::Reply> replies(1);
  ASSERT_TRUE(testing::ZipPacket(dir.path() + "/SATDEMO.REP",
                                 {{"SATDEMO.MSG", testing::ReplyFileBytes(replies, "OTHERBBS")}},
                                 dir.path() + "/build"));
  auto uploads = [&] {
    const std::string image = ReadFile(node.DoorUser());
    return GetI16(image, hostsim::DoorUserLayoutOf(image).app + 15);
  };
  const std::int16_t before = uploads();
  const std::int32_t high = HighOf(node, kRegisteredConf);

  Session call(node);
  ASSERT_TRUE(call.started) << call.caller.output();
  const std::string screen = call.Upload(dir.path(), {"SATDEMO.REP"});
  EXPECT_NE(screen.find("\r\nThat reply packet is for another BBS (OTHERBBS); nothing was imported.\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("A total of"), std::string::npos);
  EXPECT_EQ(call.Goodbye(), 0);
  EXPECT_EQ(uploads(), before + 1);
  EXPECT_EQ(HighOf(node, kRegisteredConf), high);
}

}  // namespace
}  // namespace satchel::e2e
