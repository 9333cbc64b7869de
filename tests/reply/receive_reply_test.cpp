// The upload around the import: unpacking the packet in the work
// directory, the summary and caller-log line, packets named in any case,
// planted links and FIFOs, hostile member paths, the local copy, and the
// goodbye after the transfer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <set>

#include "crafted_zip.h"
#include "mkbbs/sim_host_files.h"
#include "reply/reply_upload.h"
#include "reply_fixture.h"
#include "session/logoff.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::Reply;
using testing::UploadFixture;

constexpr int kReplyOnly = 2;  // the import runs on what is already in the work directory

// Addressed to a user who is in the users file, so that storing it should also set that user's
// mail waiting flag.
Reply ToAnne() {
  Reply r;
  r.conference = "1";
  r.to = sample::kOtherUser1;
  r.subject = "About your question";
  r.lines = {"Here is my answer.", "", "John"};
  return r;
}

// The addressee and text stay at the defaults of Reply. It goes to conference 3, so tests that use
// it watch base 3.
Reply ToAll() {
  Reply r;
  r.conference = "3";
  r.subject = "Compilers";
  return r;
}

// A caller log record is 62 characters padded with spaces and a line end, 64 bytes in all. The
// text must not be longer than 62, because the subtraction is unsigned and would wrap to a huge
// count. "      Messages Uploaded to Satchel: 2 " has 38 characters and gets 24 spaces.
std::string LogLine(const std::string& text) { return text + std::string(62 - text.size(), ' ') + "\r\n"; }

// A node with the caller's protocol switched to "reply already received"
// and an Enter waiting for the final prompt.
struct ReplyOnly : UploadFixture {
  // Just one Enter is fed, so a test whose import asks for more than the final prompt would run
  // out of input.
  ReplyOnly() {
    s.packet.ProtocolKind = kReplyOnly;
    FeedLine({"\r"});
  }
  std::string scratch = drive / "scratch";
  // Makes an archive with a single member. The packet and member names are separate so that tests
  // can vary the case of each, and the result must be checked, since without an archive the import
  // has nothing to find.
  bool ZipIntoWork(const std::string& packet_name, const std::string& member, const std::string& bytes) {
    return testing::ZipPacket(Work() + "/" + packet_name, {{member, bytes}}, scratch);
  }
  int Uploaded() const { return s.caller.PacketsUploaded; }
};

TEST(ReceiveReplyPacket, APacketInTheWorkDirectoryIsUnpackedImportedAndReported) {
  ReplyOnly f;
  const int uploaded = f.Uploaded();
  const std::string base1 = ReadFile(f.Base(1));
  ASSERT_TRUE(f.ZipIntoWork("SATDEMO.REP", "SATDEMO.MSG", testing::ReplyFileBytes({ToAnne(), ToAll()})));

  ReceiveReplyPacket(f.s);

  const std::string& sent = f.link.sent;
  EXPECT_EQ(sent.find("Ready to receive"), std::string::npos) << "nothing is received for this kind";
  EXPECT_NE(sent.find("\r\nTransfer Complete.  Now verifying and processing...\r\n\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nA total of 2 messages have been imported.\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nMail waiting pointers have been updated!\r\n"), std::string::npos);
  EXPECT_NE(sent.find("Press (Enter) "), std::string::npos);
  // The whole log is compared, so this must be the only record written.
  EXPECT_EQ(ReadFile(f.CallerLogPath()), LogLine("      Messages Uploaded to Satchel: 2 "));
  // The counter goes up once for the packet, not once for each of its two messages.
  EXPECT_EQ(f.Uploaded(), uploaded + 1);
  EXPECT_GT(ReadFile(f.Base(1)).size(), base1.size());
  EXPECT_TRUE(hostsim::UserMailWaiting(ReadFile(f.UsersFile()), sample::kOtherUser1Record));
}

TEST(ReceiveReplyPacket, PacketAndReplyFileAreFoundWhateverTheCaseOfTheirNames) {
  const std::pair<const char*, const char*> names[] = {
      {"satdemo.rep", "SATDEMO.MSG"}, {"SATDEMO.REP", "satdemo.msg"}, {"satdemo.rep", "satdemo.msg"},
      {"SatDemo.Rep", "SatDemo.Msg"}};
  for (const auto& [packet, member] : names) {
    SCOPED_TRACE(std::string(packet) + " holding " + member);
    // A new node for each pair, so that files left by one import cannot satisfy the next.
    ReplyOnly f;
    ASSERT_TRUE(f.ZipIntoWork(packet, member, testing::ReplyFileBytes({ToAll()})));
    ReceiveReplyPacket(f.s);
    EXPECT_NE(f.link.sent.find("A total of 1 messages have been imported."), std::string::npos) << f.link.sent;
    EXPECT_NE(f.link.sent.find("A total of 1 messages have been imported."), std::string::npos);
  }
}

TEST(ReceiveReplyPacket, OnlyTheHeaderBlockGivesTheHeadingAndACountOfZero) {
  ReplyOnly f;
  // An empty list still gives a valid header block for this board. It is therefore treated as a
  // received packet with nothing in it: the heading, the total and the log line all appear, but no
  // mail waiting notice.
  ASSERT_TRUE(f.ZipIntoWork("SATDEMO.REP", "SATDEMO.MSG", testing::ReplyFileBytes({})));
  ReceiveReplyPacket(f.s);
  const std::string& sent = f.link.sent;
  EXPECT_NE(sent.find("Conference                 To                         Subject\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\nA total of 0 messages have been imported.\r\n"), std::string::npos);
  EXPECT_EQ(sent.find("Mail waiting pointers"), std::string::npos);
  EXPECT_EQ(ReadFile(f.CallerLogPath()), LogLine("      Messages Uploaded to Satchel: 0 "));
}

TEST(ReceiveReplyPacket, APacketForAnotherBbsCountsAsUploadedButShowsNoSummary) {
  ReplyOnly f;
  const int uploaded = f.Uploaded();
  ASSERT_TRUE(f.ZipIntoWork("SATDEMO.REP", "SATDEMO.MSG", testing::ReplyFileBytes({ToAll()}, "OTHERBBS")));
  ReceiveReplyPacket(f.s);
  // The packet did arrive, so it is counted, and the caller is not told that none was received.
  // The total and the log record are left out, because nothing was imported.
  EXPECT_EQ(f.Uploaded(), uploaded + 1);
  EXPECT_EQ(f.link.sent.find("A total of"), std::string::npos);
  EXPECT_EQ(f.link.sent.find("no packet"), std::string::npos);
  EXPECT_EQ(ReadFile(f.CallerLogPath()), "");
}

// The door looks for the reply file in the work directory and nowhere else.
TEST(ReceiveReplyPacket, NoReplyFileInTheWorkDirectoryMeansNoPacketWasReceived) {
  ReplyOnly f;
  const int uploaded = f.Uploaded();
  const std::string valid = testing::ReplyFileBytes({ToAll()});
  // Two valid reply files as decoys, one in the node directory and one in the directory the test
  // runs in. If the import looked in either, base 3 would grow.
  hostsim::WriteBytes(f.Native(sample::kNodeDir) + "/SATDEMO.MSG", valid);
  hostsim::WriteBytes(fs::current_path().string() + "/SATDEMO.MSG", valid);
  const std::string base3 = ReadFile(f.Base(3));

  ReceiveReplyPacket(f.s);
  // The current directory does not belong to the fixture, so the decoy has to be removed by hand,
  // or it would stay behind for later tests.
  fs::remove(fs::current_path() / "SATDEMO.MSG");

  EXPECT_NE(f.link.sent.find("\r\nJOHN, no packet was received.\r\n"), std::string::npos);
  EXPECT_EQ(f.link.sent.find("A total of"), std::string::npos);
  EXPECT_EQ(f.Uploaded(), uploaded);
  EXPECT_EQ(ReadFile(f.Base(3)), base3);
  EXPECT_EQ(ReadFile(f.CallerLogPath()), "");
}

// The import must take a regular file and nothing else under the reply file's name. In each case
// the caller gets the same answer as for a missing file, and the users file and base 1 keep their
// bytes.
TEST(ReceiveReplyPacket, ALinkFifoOrDirectoryPlantedAsTheReplyFileIsNoPacket) {
  enum class Plant { LinkToReplies, LinkToUsersFile, LinkToDevice, Fifo, Directory, LinkInsideThePacket };
  const std::pair<Plant, const char*> cases[] = {
      {Plant::LinkToReplies, "a symlink to a valid reply file elsewhere"},
      {Plant::LinkToUsersFile, "a symlink to the users file"},
      {Plant::LinkToDevice, "a symlink to a device"},
      {Plant::Fifo, "a FIFO"},
      {Plant::Directory, "a directory"},
      {Plant::LinkInsideThePacket, "a symlink stored in the packet and unpacked"},
  };
  for (const auto& [plant, what] : cases) {
    SCOPED_TRACE(what);
    ReplyOnly f;
    const std::string msg = f.Work() + "/SATDEMO.MSG";
    const std::string elsewhere = f.drive / "elsewhere.msg";
    // A valid reply file, so that following a link to it would succeed and show up as an import.
    hostsim::WriteBytes(elsewhere, testing::ReplyFileBytes({ToAnne()}));
    const std::string users = ReadFile(f.UsersFile());
    const std::string base1 = ReadFile(f.Base(1));
    switch (plant) {
      case Plant::LinkToReplies: fs::create_symlink(elsewhere, msg); break;
      case Plant::LinkToUsersFile: fs::create_symlink(f.UsersFile(), msg); break;
      // This device never reaches an end of file, so a reader that followed the link would not
      // finish.
      case Plant::LinkToDevice: fs::create_symlink("/dev/zero", msg); break;
      // Nobody writes to the FIFO, so a plain blocking open for reading would hang here.
      case Plant::Fifo: ASSERT_EQ(::mkfifo(msg.c_str(), 0600), 0); break;
      case Plant::Directory: fs::create_directory(msg); break;
      case Plant::LinkInsideThePacket: {
        fs::create_directories(f.scratch);
        fs::create_symlink(elsewhere, f.scratch + "/SATDEMO.MSG");
        // With -y zip stores the link itself and not the file it points to. Running it in the
        // scratch directory keeps the member name free of a path.
        ASSERT_EQ(testing::Run({"zip", "-q", "-y", f.Work() + "/SATDEMO.REP", "SATDEMO.MSG"}, f.scratch), 0);
        break;
      }
    }

    ReceiveReplyPacket(f.s);

    EXPECT_NE(f.link.sent.find("JOHN, no packet was received."), std::string::npos);
    EXPECT_EQ(f.link.sent.find("have been imported."), std::string::npos) << f.link.sent;
    EXPECT_EQ(ReadFile(f.UsersFile()), users);
    EXPECT_EQ(ReadFile(f.Base(1)), base1);
  }
}

// Whatever names the archive holds, only the reply file lands, flat in the
// work directory.
TEST(ReceiveReplyPacket, MembersWithPathsWriteNothingOutsideTheWorkDirectory) {
  ReplyOnly f;
  const std::string outside = f.drive / "outside";
  fs::create_directories(outside);
  const std::string absolute = outside + "/ABSOLUTE.TXT";
  // The process number keeps the name apart from that of another test run using the same /tmp.
  const std::string far_name = "SATCHEL-FAR-" + std::to_string(::getpid()) + ".TXT";
  // Covers one step up, many steps up, an absolute path, a directory entry and a nested reply
  // file. Going above the root stays at the root, so ten steps up reach /tmp from any directory no
  // more than ten deep. Only the nested SATDEMO.MSG should come out, without its directories.
  const std::string zip = testing::CraftedZip({
      {"../ESCAPED.TXT", "up one"},
      {"../../../../../../../../../../tmp/" + far_name, "far up"},
      {absolute, "absolute"},
      {"sub/", ""},
      {"sub/deeper/SATDEMO.MSG", testing::ReplyFileBytes({ToAll()})},
  });
  hostsim::WriteBytes(f.Work() + "/SATDEMO.REP", zip);

  ReceiveReplyPacket(f.s);

  EXPECT_NE(f.link.sent.find("A total of 1 messages have been imported."), std::string::npos) << f.link.sent << "the nested reply file was unpacked into the work directory";
  EXPECT_FALSE(fs::exists(f.Native(sample::kNodeDir) + "/ESCAPED.TXT"));
  EXPECT_FALSE(fs::exists("/tmp/" + far_name));
  EXPECT_FALSE(fs::exists(absolute));
  // The exact set of names also rules out a leftover "sub" directory and harmless-looking copies
  // such as ESCAPED.TXT inside the work directory.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(f.Work())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"SATDEMO.MSG", "SATDEMO.REP"}));
}

// The sysop at the node: the packet is copied from a directory instead.
TEST(ReceiveReplyPacket, InLocalModeThePacketIsCopiedFromTheAnsweredDirectory) {
  // An Enter alone accepts the directory offered in the prompt. The second answer is typed in
  // lower case while the directory is "Elsewhere", so the path must be matched without regard to
  // case.
  struct Case {
    const char* keys;
    const char* dir;  // where the packet lies
  } cases[] = {{"\r", "C:\\UPLOAD"}, {"c:\\elsewhere\r", "C:\\Elsewhere"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + c.keys);
    sample::SampleOptions local;
    local.Local = true;
    UploadFixture f(local);
    ASSERT_TRUE(f.s.term.LocalMode);
    // The console keeps the callback longer than this scope keeps its locals, so the callback
    // shares ownership of the keys and the saved screen.
    auto keys = std::make_shared<std::deque<char>>();
    for (const char* k = c.keys; *k; ++k) keys->push_back(*k);
    keys->push_back('\r');  // the Enter prompt at the end
    auto asked = std::make_shared<std::string>();  // the screen when the first key is read
    f.console.on_poll = [keys, asked, &f] {
      // Saves the screen at the first poll, before any key is handed over, when the path prompt is
      // still waiting for its answer.
      if (asked->empty()) *asked = f.Screen();
      if (keys->empty()) return platform::kNoKey;
      // Through unsigned char, so that a character above 127 would not turn into a negative key
      // code.
      int key = static_cast<unsigned char>(keys->front());
      keys->pop_front();
      return key;
    };
    const std::string dir = hostsim::Native(f.root, c.dir);
    fs::create_directories(dir);
    // In lower case, while the prompt asks for SATDEMO.REP: the copy has to find the packet in any
    // case as well.
    const std::string packet = dir + "/satdemo.rep";
    ASSERT_TRUE(testing::ZipPacket(packet, {{"SATDEMO.MSG", testing::ReplyFileBytes({ToAll(), ToAll()})}},
                                   f.drive / "scratch"));
    const std::string base3 = ReadFile(f.Base(3));

    ReceiveReplyPacket(f.s);

    EXPECT_NE(asked->find("Enter Path to SATDEMO.REP (ENTER)='C:\\UPLOAD' ?"), std::string::npos) << *asked;
    EXPECT_NE(f.Screen().find("A total of 2 messages have been imported."), std::string::npos) << f.Screen();
    EXPECT_GT(ReadFile(f.Base(3)).size(), base3.size());
    EXPECT_EQ(f.link.sent, "") << "nothing goes to a line in local mode";
    // Every key was read, the final Enter included, so the import went on to its last prompt.
    EXPECT_TRUE(keys->empty());
  }
}

// The keyboard times out at the path prompt: nothing is copied or
// imported, and nothing more is drawn after the ending.
TEST(ReceiveReplyPacket, InLocalModeAnEndAtThePathPromptImportsNothing) {
  sample::SampleOptions local;
  local.Local = true;
  UploadFixture f(local);
  const std::string dir = hostsim::Native(f.root, "C:\\UPLOAD");
  fs::create_directories(dir);
  // The packet lies in the directory the prompt offers. If the timeout were taken for an Enter, it
  // would be found and imported, and the checks below would fail.
  ASSERT_TRUE(testing::ZipPacket(dir + "/satdemo.rep", {{"SATDEMO.MSG", testing::ReplyFileBytes({ToAll()})}},
                                 f.drive / "scratch"));
  const std::string base3 = ReadFile(f.Base(3));

  ReceiveReplyPacket(f.s);

  EXPECT_TRUE(f.s.run.SessionEnding);
  // 180000 ms is three minutes, counted by the fixture's clock. No key is ever supplied, so the
  // wait has to run out.
  EXPECT_GE(f.clock.waited_ms(), 180000);
  EXPECT_EQ(ReadFile(f.Base(3)), base3);
  EXPECT_FALSE(fs::exists(f.Work() + "/SATDEMO.REP"));
  EXPECT_EQ(f.Screen().find("Transfer Complete"), std::string::npos) << f.Screen();
}

TEST(ReceiveReplyPacket, GoodbyeAfterTheTransferLogsTheCallerOffWithTheRepliesStored) {
  ReplyOnly f;
  // Set before the import, which must still store the replies first and only then end the session.
  f.s.run.GoodbyeAfterTransfer = true;
  ASSERT_TRUE(f.ZipIntoWork("SATDEMO.REP", "SATDEMO.MSG", testing::ReplyFileBytes({ToAnne()})));
  const std::string base1 = ReadFile(f.Base(1));

  ReceiveReplyPacket(f.s);
  ASSERT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(f.s.run.EndKind, SessionEnd::Goodbye);
  // The search starts at the total, the last text before the place where the prompt would normally
  // stand.
  EXPECT_EQ(f.link.sent.find("Press (Enter)", f.link.sent.rfind("have been imported.")), std::string::npos)
      << "nothing is asked on the way to the logoff";
  // ReceiveReplyPacket only marks the session as ending, so the test has to call the logoff
  // itself.
  Logoff(f.s);  // as the main loop does

  EXPECT_GT(ReadFile(f.Base(1)).size(), base1.size());
  const std::string log = ReadFile(f.CallerLogPath());
  // rfind with position 0 tests only the start of the log, so the upload record must come before
  // what the logoff adds.
  EXPECT_EQ(log.rfind(LogLine("      Messages Uploaded to Satchel: 1 "), 0), 0u) << log;
  // One record is 64 bytes, so a longer log holds more than the upload line.
  EXPECT_GT(log.size(), 64u) << "the logoff lines follow";
  // Searched again over everything sent, now that the logoff has had its chance to ask too.
  EXPECT_EQ(f.link.sent.find("Press (Enter)"), std::string::npos);
}

}  // namespace
}  // namespace satchel
