// ROZAVAD.BAT and the run of a transfer.
#include "session/transfer.h"

#include "formats/protocol_list.h"
#include "packet/packet_fixture.h"
#include "session/protocol_choice.h"

#include <sys/stat.h>

#include <functional>

namespace satchel {
namespace {

// Checks the batch file a transfer writes and then runs real shell commands as drivers, looking at
// what they leave in the scratch directories root and work. A test picks a protocol with Choose
// before it calls RunTransfer, which writes ROZAVAD.BAT, runs the driver in the work directory and
// then the post-transfer command. Marker files made by touch show which commands ran and where.
// The later tests open s.WorkHold first and then alter the directory or its contents, to see what
// RunTransfer makes of the change.
class TransferTest : public testing::PacketTest {
 protected:
  void Choose(const std::string& list, const std::string& letter) {
    s.packet.ProtocolList = ParseProtocolList(list);
    // Matching comes after the list is stored, so the letter is looked up among the protocols just
    // parsed. A list is a count, then three lines per protocol: letter, digit and name, the send
    // command, the receive command.
    MatchProtocol(s, letter);
  }
};

TEST_F(TransferTest, BatchLinesByKindAndDirection) {
  s.run.PacketPath = "C:\\WORK\\MYBBS.QWK";
  s.run.ReplyPath = "C:\\WORK\\MYBBS.REP";
  s.run.PacketName = "MYBBS.QWK";
  s.run.ReplyName = "MYBBS.REP";
  // Z0 has its packet path appended when sending, and B1 gets none. X0 and T3 name the file by
  // macro, which works in either case and is replaced at both places in T3's send line.
  const std::string list =
      "4\r\nZ0 Zmodem\r\nsz -q\r\nrz -q -y\r\nB1 Both ways\r\nbi -s\r\nbi -r\r\n"
      "X0 Xmodem\r\nsx -q @FILE@\r\nrx -q @file@\r\nT3 Twice\r\nt -s @FILE@ -l @FILE@.LOG\r\nt -r\r\n";
  struct Case {
    const char* letter;
    TransferDirection direction;
    // The middle line of three. The Scroll and SCROLL lines around it are compared exactly, case
    // included.
    const char* line2;
  };
  const Case cases[] = {
      {"Z", TransferDirection::Send, "sz -q C:\\WORK\\MYBBS.QWK"},
      {"Z", TransferDirection::Receive, "rz -q -y"},
      {"B", TransferDirection::Send, "bi -s"},
      {"B", TransferDirection::Receive, "bi -r"},
      // The name alone, in place of the macro, and no path appended.
      {"X", TransferDirection::Send, "sx -q MYBBS.QWK"},
      {"X", TransferDirection::Receive, "rx -q MYBBS.REP"},
      {"T", TransferDirection::Send, "t -s MYBBS.QWK -l MYBBS.QWK.LOG"},
      {"T", TransferDirection::Receive, "t -r"},
  };
  for (const Case& c : cases) {
    Choose(list, c.letter);
    EXPECT_EQ(TransferBatchText(s, c.direction), std::string("Scroll\r\n") + c.line2 + "\r\nSCROLL\r\n")
        << c.line2;
  }
  s.config.NodeDirectory = "C:\\PCB\\NODE1";
  EXPECT_EQ(TransferBatchPath(s), "C:\\PCB\\NODE1\\ROZAVAD.BAT");
}

TEST_F(TransferTest, RunsInTheWorkDirectoryAndReturnsTheDriversStatus) {
  const auto before = testing::fs::current_path();
  // An absolute path, so the marker lands in root whatever directory the command runs in.
  s.config.PostTransferCommand = "touch " + (root / "post-ran").string();
  struct Case {
    const char* driver;
    bool failed;
  };
  const Case cases[] = {{"touch received", false}, {"false", true}};
  for (const Case& c : cases) {
    // Without this the marker of the first case would hide a post-transfer command skipped after
    // the failing driver.
    testing::fs::remove(root / "post-ran");
    Choose(std::string("1\r\nZ1 Test\r\n") + c.driver + "\r\nrz\r\n", "Z");
    const int status = RunTransfer(s, TransferDirection::Send);
    // What matters here is zero or not, so the driver's exact status is left to the log test.
    EXPECT_EQ(status != 0, c.failed) << c.driver << " gave " << status;
    EXPECT_EQ(testing::ReadFile(root / "ROZAVAD.BAT"),
              std::string("Scroll\r\n") + c.driver + "\r\nSCROLL\r\n");
    EXPECT_TRUE(testing::fs::exists(root / "post-ran")) << c.driver;
    EXPECT_EQ(testing::fs::current_path(), before);
  }
  // The driver named a relative path, so the file's place shows that it ran inside the work
  // directory.
  EXPECT_TRUE(testing::fs::exists(work / "received"));
}

// What the sysop reads of a transfer that failed: the driver's status, and
// a line lost meanwhile; a transfer that worked leaves nothing.
TEST_F(TransferTest, AFailedTransferIsLoggedWithItsCause) {
  s.run.PacketName = "MYBBS.QWK";
  s.run.ReplyName = "MYBBS.REP";
  const struct {
    const char* driver;
    bool carrier;
    TransferDirection direction;
    const char* logged;
  } cases[] = {
      {"true", true, TransferDirection::Send, ""},
      {"/bin/false", true, TransferDirection::Send, " running /bin/false: exit status 1\r\n"},
      {"true", false, TransferDirection::Receive, " receiving MYBBS.REP: the caller's line was lost (no carrier)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    // Entries from the case before would otherwise be read as this one's.
    testing::fs::remove(root / "SATCHEL.ERR");
    link.carrier = c.carrier;
    Choose(std::string("1\r\nZ0 Test\r\n") + c.driver + "\r\n" + c.driver + "\r\n", "Z");
    RunTransfer(s, c.direction);
    const std::string log = testing::fs::exists(root / "SATCHEL.ERR") ? testing::ReadFile(root / "SATCHEL.ERR") : "";
    // The first 19 characters of an entry are left out of the comparison. The size check keeps an
    // empty log from making substr throw.
    EXPECT_EQ(log.size() > 19 ? log.substr(19) : log, c.logged);
  }
}

TEST_F(TransferTest, NoProtocolChosenFailsWithoutRunningAnything) {
  s.config.PostTransferCommand = "touch " + (root / "post-ran").string();
  // Zero stands for no protocol chosen. RunTransfer must give up before it writes the batch file,
  // not merely before it runs it.
  s.packet.ProtocolChoice = 0;
  EXPECT_NE(RunTransfer(s, TransferDirection::Send), 0);
  EXPECT_FALSE(testing::fs::exists(root / "ROZAVAD.BAT"));
  EXPECT_FALSE(testing::fs::exists(root / "post-ran"));
}

// A work directory that is gone, or that its path no longer names, is never
// stood in for by the door's own directory: nothing is written or run, and
// the sysop reads why.
TEST_F(TransferTest, AWorkDirectoryThatCannotBeEnteredRunsNothingAndIsLogged) {
  s.run.HomeDirectory = root.string();  // where the error log goes
  s.config.PostTransferCommand = "touch " + (root / "post-ran").string();
  Choose("1\r\nZ0 Test\r\nsz\r\ntouch received\r\n", "Z");
  const auto before = testing::fs::current_path();
  struct Case {
    const char* name;
    // Run after the directory is held, to change what its path leads to.
    std::function<void()> spoil;
    const char* logged;
  };
  const Case cases[] = {
      {"removed", [&] { testing::fs::remove_all(work); }, "does not exist"},
      {"a file", [&] { testing::fs::remove_all(work), hostsim::WriteBytes(work.string(), ""); }, "is a file"},
      {"replaced by another directory",
       [&] {
         // The new directory has the old path but is not the one held, so a check of the path
         // alone would accept it.
         testing::fs::remove_all(work);
         testing::fs::create_directories(work);
       },
       "is no longer the directory the door took at start-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left a file, another directory or nothing under this path, so it is
    // rebuilt.
    testing::fs::remove_all(work);
    testing::fs::remove(root / "SATCHEL.ERR");
    testing::fs::create_directories(work);
    // Must come before spoil: the hold has to refer to the original directory for a replacement to
    // be noticed.
    ASSERT_EQ(s.WorkHold.Open(work.string()), platform::HeldDirectory::Take::Held);
    c.spoil();
    // A status of its own tells a transfer that was not run from a driver that failed.
    EXPECT_EQ(RunTransfer(s, TransferDirection::Receive), kTransferNotRun);
    EXPECT_FALSE(testing::fs::exists(root / "ROZAVAD.BAT"));
    EXPECT_FALSE(testing::fs::exists(root / "received"));
    EXPECT_FALSE(testing::fs::exists(root / "post-ran"));
    EXPECT_EQ(testing::fs::current_path(), before);
    const std::string log = testing::ReadFile(root / "SATCHEL.ERR");
    EXPECT_NE(log.find("the work directory " + work.string()), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("the transfer ran nothing"), std::string::npos) << log;
  }
}

// What a driver brings in keeps no mode bits of the sender's: a set-id
// program, a world-writable file and a directory are the door user's alone
// before the post-transfer command sees them; a link is not followed.
TEST_F(TransferTest, WhatCameInIsPrivateBeforeThePostTransferCommandRuns) {
  const std::string outside = (root / "outside").string();
  hostsim::WriteBytes(outside, "");
  // Modes are set by chmod, as those given at creation are cut by the umask. This 0644 is the
  // witness for the link: following it would make the file 0600.
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  const std::string shown = (root / "modes").string();
  // Records the tool's mode at the moment the post-transfer command runs, in a file outside the
  // work directory.
  s.config.PostTransferCommand = "stat -c %a " + (work / "tool").string() + " > " + shown;
  testing::fs::create_directories(work / "sub");
  hostsim::WriteBytes((work / "open").string(), "");
  hostsim::WriteBytes((work / "sub/inner").string(), "");
  ASSERT_EQ(::chmod((work / "open").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((work / "sub/inner").c_str(), 04755), 0);
  ASSERT_EQ(::chmod((work / "sub").c_str(), 0777), 0);
  testing::fs::create_symlink(outside, work / "link");
  ASSERT_EQ(s.WorkHold.Open(work.string()), platform::HeldDirectory::Take::Held);
  s.caller.MinutesAllowed = 600;  // the driver is not ended for the caller's time
  s.time.DoorStartTime = platform::FormatClock(clock.Now());
  // The driver installs a set-user-ID and set-group-ID program, mode 6755, under a relative name
  // and so in the work directory.
  Choose("1\r\nZ1 Test\r\nsz\r\ninstall -m 6755 /bin/true tool\r\n", "Z");
  EXPECT_EQ(RunTransfer(s, TransferDirection::Receive), 0);
  auto mode = [](const testing::fs::path& p) {
    struct stat st {};
    // lstat reports on the path itself and follows no link. The failure value has bits beyond the
    // 07777 mask, so a missing file cannot match an expected mode.
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0777777u;
  };
  EXPECT_EQ(mode(work / "tool"), 0600u);
  EXPECT_EQ(mode(work / "open"), 0600u);
  // A directory keeps its owner's execute bit, without which it could not be entered; files drop
  // to 0600.
  EXPECT_EQ(mode(work / "sub"), 0700u);
  EXPECT_EQ(mode(work / "sub/inner"), 0600u);
  EXPECT_EQ(mode(outside), 0644u);
  // The mode was already 600 when the command ran, which the checks above, made afterwards, could
  // not show.
  EXPECT_EQ(testing::ReadFile(shown), "600\n");
}

}  // namespace
}  // namespace satchel
