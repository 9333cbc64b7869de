// What a hostile caller keeps in the work directory: files named like the
// commands of the door's batch files, directories where the packet's files
// go, and a packet that unpacks to far more than it weighs. None of it may
// run, stay behind, or fill the disk; the caller's replies still arrive.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <optional>

#include "e2e/download_session.h"
#include "e2e/node_fixture.h"

namespace satchel::e2e {
namespace {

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
TEST(CallerFilesE2e, FilesNamedLikeTheBatchCommandsNeverRunAndTheReplyIsImported) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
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
TEST(CallerFilesE2e, DirectoriesPlantedInTheWorkDirectoryAreGoneForTheNextCaller) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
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
  explicit SmallDisk(const std::string& dir) : dir_(dir) {
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=8m") == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted = false;

 private:
  std::string dir_;
};

// A packet of 100 MB of zeros and a reply, some hundred kilobytes in all,
// is refused from its ZIP directory before anything is unpacked; an
// unpacker that writes more than the limit anyway is stopped by the
// file-size limit. Either way the caller is told, nothing is imported, the
// work directory is empty again, and the next packet goes in.
TEST(CallerFilesE2e, APacketThatUnpacksToTooMuchIsRefusedAndTheDiskStaysFree) {
  struct Case {
    const char* name;
    bool zeros_in_packet;    // else the sysop's unpacker writes them
  } cases[] = {{"by the ZIP directory", true}, {"by the file-size limit", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleNode node;
    ASSERT_TRUE(node.ok());
    CallerDir dir;
    const std::string work = NativeOf(node, sample::kWorkDir);
    std::vector<std::string> env;
    std::string limit = "67108864";
    std::optional<SmallDisk> disk;
    if (c.zeros_in_packet) {
      disk.emplace(work);
      // Without a small disk of its own the limit is lowered below the zeros.
      if (!disk->mounted) limit = "4000000";
      const std::string msg = ReplyFileBytes({TestReply{}});
      ASSERT_TRUE(testing::ZipPacket(dir.path() + "/SATDEMO.REP",
                                     {{"ZEROS", std::string(100'000'000, '\0')}, {"SATDEMO.MSG", msg}},
                                     dir.path() + "/build"));
      std::filesystem::remove_all(dir.path() + "/build");
    } else {
      limit = "1000000";
      const std::string unpacker = dir.path() + "/unpack.sh";
      hostsim::WriteBytes(unpacker, "#!/bin/sh\nhead -c 100000000 /dev/zero > ZEROS\nexec unzip -o -j -qq \"$1\"\n");
      ASSERT_EQ(::chmod(unpacker.c_str(), 0755), 0);
      ASSERT_TRUE(ChangeConfigLine(node, "unzip -o -j -qq", unpacker));
      ASSERT_FALSE(WriteReplyPacket(dir.path(), {TestReply{}}).empty());
    }
    env.push_back("SATCHEL_UNPACK_LIMIT=" + limit);
    const std::int32_t high = HighOf(node, kRegisteredConf);

    Session call(node, env);
    ASSERT_TRUE(call.started) << call.caller.output();
    const std::string screen = call.Upload(dir.path(), {"SATDEMO.REP"});
    EXPECT_NE(screen.find("\r\nYour reply packet unpacks to more than " + limit + " bytes; nothing was imported.\r\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("A total of"), std::string::npos) << screen;
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(work, ec)) << "the packet and what it unpacked are removed";
    EXPECT_EQ(HighOf(node, kRegisteredConf), high);
    // The sysop reads that it was refused and why.
    const std::string log = ReadFile(node.DoorDir() + "/SATCHEL.ERR");
    EXPECT_NE(log.find(" unpacking C:\\BBS\\NODE1\\WORK\\SATDEMO.REP: it unpacks to more than SATCHEL_UNPACK_LIMIT, " +
                       limit + " bytes; refused\r\n"),
              std::string::npos)
        << log;

    if (c.zeros_in_packet) {
      // The disk is free for the next packet of the same call.
      CallerDir next;
      ASSERT_FALSE(WriteReplyPacket(next.path(), {TestReply{}}).empty());
      ASSERT_TRUE(call.caller.AnswerEnter(kPromptText)) << call.caller.output();
      const std::string again = call.Upload(next.path(), {"SATDEMO.REP"});
      EXPECT_NE(again.find("A total of 1 messages have been imported."), std::string::npos) << again;
      EXPECT_EQ(HighOf(node, kRegisteredConf), high + 1);
    }
    EXPECT_EQ(call.Goodbye(), 0);
  }
}

// A reply packet made for another BBS: the caller is told whose it is,
// nothing is stored, and the upload still counts.
TEST(CallerFilesE2e, AReplyPacketForAnotherBbsIsNamedAndStillCounted) {
  SampleNode node;
  ASSERT_TRUE(node.ok());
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
