// The D command on the sample node, after the caller said yes: the time
// estimate, the transfer and its re-send, abort and the time check, goodbye
// after the transfer, the local copy, and where the pointers end up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "packet/download.h"
#include "packet/download_fixture.h"
#include "session/logoff.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::DownloadFixture;
using testing::kTakeIt;
using testing::kTotalCaptured;

// The minutes and seconds follow from whole-number division: 2400 bps is 240 characters a second,
// so 30000 bytes take 125 seconds, shown as 2 and 5. At 300 bps, 2000000 / 30 is 66666 seconds,
// which is 1111 minutes and 6 seconds with the fraction dropped.
TEST(DownloadEstimate, CharactersPerSecondAreATenthOfTheRate) {
  struct Case {
    long rate;
    long long size;
    long long minutes, seconds;
  };
  // The zero results are the edge cases. A size of -1 stands for a packet file that is not there,
  // and a rate of 9 or 0 comes to no whole character a second, so the estimate must give zeros
  // instead of dividing by zero.
  for (const Case& c : {Case{2400, 30000, 2, 5}, Case{14400, -1, 0, 0}, Case{9, 30000, 0, 0},
                        Case{0, 30000, 0, 0}, Case{300, 2000000, 1111, 6}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " bps, " + std::to_string(c.size) + " bytes");
    const TransferEstimate e = EstimateTransfer(c.size, c.rate);
    EXPECT_EQ(e.minutes, c.minutes);
    EXPECT_EQ(e.seconds, c.seconds);
  }
}

TEST(DownloadDelivery, ArchiverThatWritesNothingStillOffersTheTransfer) {
  DownloadFixture f;
  // The command true exits with success but makes no archive, so the packet file is missing
  // although packing reported no error.
  f.s.config.ArchiverTable[0].pack = "true";
  f.Answers(kTakeIt);
  f.Run();
  // The text is matched as one piece, so nothing may come between the size of -1, the zero
  // estimate and the transfer prompt. The time check must let such a packet pass.
  EXPECT_NE(f.Seen().find("Packet File Size  :-1 Bytes\r\n"
                          "Estimated D/L Time: 0 minutes, 0 seconds\r\n\r\n"
                          "(C)hange protocol, (G)oodbye after d/l, (A)bort, (ENTER)=being transfer? "),
            std::string::npos)
      << f.Seen();
}

TEST(DownloadDelivery, PacketHoldsTheExtrasTheCallerAskedFor) {
  struct Case {
    const char* name;
    bool bulletins, new_files, swapping;
  };
  // The third case repeats the first with UseSwapping on and expects the same files, so the
  // setting must not change what goes into the packet.
  for (const Case& c : {Case{"both", true, true, false}, Case{"neither", false, false, false},
                        Case{"both, swapping on", true, true, true}}) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    f.s.caller.ReceiveBulletins.on = c.bulletins;
    f.s.caller.ReceiveNewFiles.on = c.new_files;
    f.s.config.UseSwapping = c.swapping;
    f.Answers(kTakeIt);
    f.Run();

    // Bulletin 2 alone changed since the last visit.
    EXPECT_EQ(f.InWork("BLT-0.2"), c.bulletins);
    // Expected to be absent in the cases with bulletins on as well, since an unchanged bulletin is
    // not gathered.
    EXPECT_FALSE(f.InWork("BLT-0.1"));
    EXPECT_EQ(f.InWork("NEWFILES.DAT"), c.new_files);
    // The three screens do not depend on the caller's two settings, so the case with neither extra
    // must have them too.
    for (const char* screen : {"WELCOME", "NEWS", "GOODBYE"}) EXPECT_TRUE(f.InWork(screen)) << screen;
    EXPECT_EQ(f.Seen().find("Gathering NEW bulletins...") != std::string::npos, c.bulletins);

    // The work directory shows what was gathered; the archive's own listing shows what was packed.
    // A file could be in the first and still be left out of the second, so both are looked at.
    const std::string listing = f.Work("listing.txt");
    // Needs unzip on the machine running the tests. If it fails, ASSERT leaves the whole test, and
    // the cases after this one do not run.
    ASSERT_EQ(std::system(("unzip -Z1 " + f.Work("SATDEMO.QWK") + " > " + listing).c_str()), 0);
    const std::string names = testing::ReadFile(listing);
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT", "PERSONAL.NDX", "000.NDX", "WELCOME"})
      EXPECT_NE(names.find(name), std::string::npos) << name;
    EXPECT_EQ(names.find("BLT-0.2") != std::string::npos, c.bulletins);
  }
}

// The rule behind the table: the pointers and the day's count stay moved as soon as one attempt
// has worked, whatever a later attempt does. They go back when the last attempt is over and none
// has worked.
TEST(DownloadDelivery, PointersGoBackOnlyWhenNoTransferGotThrough) {
  // Fails the first time it runs and works afterwards, or the other way round.
  testing::ScratchDir scripts;
  // The marker file beside the script is its memory. The first run finds no marker, makes it and
  // exits 1; the second finds it and exits 0. The script below does the same with the two exit
  // codes exchanged.
  const std::string flaky = scripts.Write("flaky.sh", "#!/bin/sh\n[ -e \"$0.ran\" ] && exit 0\n: > \"$0.ran\"\nexit 1\n");
  const std::string once = scripts.Write("once.sh", "#!/bin/sh\n[ -e \"$0.ran\" ] && exit 1\n: > \"$0.ran\"\nexit 0\n");
  // The path of the script is used as the send command itself, so the file must be executable.
  for (const std::string& script : {flaky, once}) fs::permissions(script, fs::perms::owner_all);

  // The answers are taken apart here so that the cases below can put them together again in longer
  // sequences. A re-send brings the transfer prompt back, so transfer appears twice in those.
  const Answer yes = kTakeIt[0], transfer = kTakeIt[1], no_resend = kTakeIt[2];
  const Answer resend = {"Re-send file (N, y)? ", "Y\r"};
  const Answer abort = {"(ENTER)=being transfer? ", "A\r"};
  struct Case {
    const char* name;
    std::string send;  // the protocol's send command
    std::vector<Answer> answers;
    bool kept;
    bool told = false;  // the declined re-send says the mail stays
  };
  for (const Case& c : {
           // The cases differ in how the questions end as well. The message about waiting mail is
           // expected when the caller declines a re-send and nothing has got through; an abort at
           // the second transfer prompt gives the pointers back without that message.
           Case{"driver worked", "true", kTakeIt, true},
           Case{"driver failed", "false", kTakeIt, false, true},
           Case{"no protocol chosen", "", kTakeIt, false, true},
           Case{"failed, then re-sent", flaky, {yes, transfer, resend, transfer, no_resend}, true},
           Case{"failed twice", "false", {yes, transfer, resend, transfer, no_resend}, false, true},
           Case{"failed, re-send aborted", "false", {yes, transfer, resend, abort}, false},
           Case{"worked, re-send failed", once, {yes, transfer, resend, transfer, no_resend}, true},
           Case{"worked, re-send aborted", "true", {yes, transfer, resend, abort}, true},
       }) {
    SCOPED_TRACE(c.name);
    // The scripts outlive the cases, so a marker left by an earlier case would make the next one
    // start at the second run. Removing a marker that does not exist is not an error.
    for (const std::string& script : {flaky, once}) fs::remove(script + ".ran");
    DownloadFixture f;
    const std::int16_t today = f.s.caller.MessagesToday;
    // An empty send command in the table stands for having no protocol at all: the choice is set
    // to 0 and the list is left as it is. Otherwise the case replaces the command of the protocol
    // already chosen.
    if (c.send.empty()) f.s.packet.ProtocolChoice = 0;
    else f.s.packet.ProtocolList[static_cast<std::size_t>(f.s.packet.ProtocolChoice)].send = c.send;
    f.Answers(c.answers);
    f.Run();
    // 150 is where the caller had read to on the Main Board and 200 is its highest message.
    // Conference 3 is checked too, since a rollback must reach every conference scanned, not just
    // the first.
    EXPECT_EQ(f.Pointer(0), c.kept ? 200 : 150);
    EXPECT_EQ(f.Pointer(3), c.kept ? 160 : 140);
    // The day's count moves together with the pointers: up by 47 + 10 + 20 = 77 for a kept packet,
    // and back to its starting value otherwise.
    EXPECT_EQ(f.s.caller.MessagesToday, c.kept ? today + kTotalCaptured : today);
    EXPECT_EQ(f.Seen().find("Your new messages stay waiting for your next packet.\r\n") != std::string::npos, c.told);
  }
}

TEST(DownloadDelivery, ResendRepeatsTheInformationAndTheTimeCheck) {
  DownloadFixture f;
  // A bare Enter at the download question counts as yes. The transfer prompt is listed twice
  // because the caller must be asked again before the second sending.
  f.Answers({{"Do you want to download this packet? ", "\r"},
             {"(ENTER)=being transfer? ", "\r"},
             {"Re-send file (N, y)? ", "Y\r"},
             {"(ENTER)=being transfer? ", "\r"},
             {"Re-send file (N, y)? ", "N\r"}});
  f.Run();
  const std::string seen = f.Seen();
  const std::size_t first = seen.find("Transfer Protocol : Zmodem (batch)");
  ASSERT_NE(first, std::string::npos);
  // Searching from one place past the first match finds a second showing of the information, which
  // a plain find would not tell from the first.
  EXPECT_NE(seen.find("Transfer Protocol : Zmodem (batch)", first + 1), std::string::npos);
  EXPECT_EQ(f.Pointer(0), 200);
}

TEST(DownloadDelivery, RollbackAtAbortAndWhenTimeIsShort) {
  struct Case {
    const char* name;
    // Together with the 60 minutes allowed below, this rate makes the packet take longer than the
    // time left, whatever the exact archive size, as long as it is over 3600 bytes.
    long connect_rate;  // 10: one character a second, over an hour
    Answer last;
    std::string shown;
  };
  // The two cases leave by different ways: the first by the caller's own answer, whose echo is
  // looked for, the second by the time check, which shows its message in place of the transfer
  // prompt.
  for (const Case& c :
       {Case{"A at the prompt", 14400, {"(ENTER)=being transfer? ", "A\r"}, "(ENTER)=being transfer? A"},
        Case{"too little time", 10, {"Press (Enter) ", "\r"},
             "\r\nJOHN, you do not have enough time left to D/L this packet.\r\n\nPress (Enter) "}}) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    f.s.caller.ConnectRate = c.connect_rate;
    f.s.caller.MinutesAllowed = 60;
    const std::int16_t today = f.s.caller.MessagesToday;
    const std::int16_t packets = f.s.caller.PacketsDownloaded;
    f.Answers({{"Do you want to download this packet? ", "\r"}, c.last});
    f.Run();
    EXPECT_NE(f.Seen().find(c.shown), std::string::npos) << f.Seen();
    // Nothing was sent in either case, so there is nothing to send again and the question must not
    // come up.
    EXPECT_EQ(f.Seen().find("Re-send file"), std::string::npos);
    EXPECT_FALSE(f.s.run.SessionEnding);
    // The pointers and the day's messages go back while the count of packets below does not, so
    // the three must not be treated as one group.
    EXPECT_EQ(f.Pointer(0), 150);
    EXPECT_EQ(f.s.caller.MessagesToday, today);
    // Counted once the caller said yes, and stays counted.
    EXPECT_EQ(f.s.caller.PacketsDownloaded, packets + 1);
  }
}

// The same ending is reached in two ways. G at the transfer prompt comes after both questions have
// been shown; DG sets the flag beforehand, so neither is asked.
TEST(DownloadDelivery, GoodbyeSkipsTheQuestionsAndLogsOffAfterTheTransfer) {
  struct Case {
    const char* name;
    bool dg;  // "DG" at the main prompt
  };
  for (const Case& c : {Case{"G at the transfer prompt", false}, Case{"DG", true}}) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    f.s.run.GoodbyeAfterTransfer = c.dg;
    // With DG these answers stay in the queue, because their prompts never appear. That and the
    // ending session are why the test calls DownloadPacket itself: Run would report both as
    // failures.
    f.Answers({{"Do you want to download this packet? ", "\r"}, {"(ENTER)=being transfer? ", "G\r"}});
    DownloadPacket(f.s);
    // The download merely marks the session as ending and returns. The farewell text comes from
    // Logoff, so it has to be called before the text is looked for.
    ASSERT_TRUE(f.s.run.SessionEnding);
    EXPECT_EQ(f.s.run.EndKind, SessionEnd::Goodbye);
    Logoff(f.s);  // as the main loop does
    const std::string seen = f.Seen();
    EXPECT_EQ(seen.find("Do you want") != std::string::npos, !c.dg);
    EXPECT_EQ(seen.find("(ENTER)=being transfer?") != std::string::npos, !c.dg);
    EXPECT_EQ(seen.find("Re-send file"), std::string::npos);
    EXPECT_NE(seen.find("thanks for using"), std::string::npos);
    // Saying goodbye does not undo a transfer that worked: the pointers stay at 200.
    EXPECT_EQ(f.Pointer(0), 200);
  }
}

TEST(DownloadDelivery, ChangingTheProtocolShowsTheInformationAgain) {
  DownloadFixture f;
  Protocol second;
  second.letter = "B";  // a letter the sample's list does not use
  second.name = "Second protocol";
  second.send = "true";
  // Added at the end of the list, so the index of the protocol now chosen still points to the same
  // entry.
  f.s.packet.ProtocolList.push_back(second);
  // The entry with no keys types nothing. It makes the fixture wait until the second protocol's
  // information has been shown, and as answers are taken in order, the next transfer prompt counts
  // only after it. If the information never came, Run would report it as never asked.
  f.Answers({{"Do you want to download this packet? ", "\r"},
             {"(ENTER)=being transfer? ", "C\r"},
             {"Select a default file transfer protocol", "B\r"},
             {"Transfer Protocol : Second protocol\r\n", ""},
             {"(ENTER)=being transfer? ", "\r"},
             {"Re-send file (N, y)? ", "N\r"}});
  f.Run();
  // The choice lasts beyond this transfer: ProtocolChoice itself must now point to the new entry.
  EXPECT_EQ(f.s.packet.ProtocolList[static_cast<std::size_t>(f.s.packet.ProtocolChoice)].name, "Second protocol");
  EXPECT_EQ(f.Pointer(0), 200);
}

TEST(DownloadDelivery, CallerWhoHangsUpBeforeTheTransferKeepsTheMail) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::int32_t pointer;
  };
  // The last field of an answer set to true drops the carrier instead of typing. Before the
  // transfer this must leave the pointers at 150; at the re-send question the packet has already
  // got through, so 200 stays.
  const std::vector<Case> cases = {
      {"at the download question", {{"Do you want to download this packet? ", "", true}}, 150},
      {"at the transfer prompt",
       {{"Do you want to download this packet? ", "\r"}, {"(ENTER)=being transfer? ", "", true}},
       150},
      {"after the transfer", {kTakeIt[0], kTakeIt[1], {"Re-send file (N, y)? ", "", true}}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    f.Answers(c.answers);
    // A lost caller has to come back as an ordinary return with SessionEnding set. Run cannot be
    // used here, since it expects the session to be still going.
    EXPECT_NO_THROW(DownloadPacket(f.s));  // the main loop logs off
    EXPECT_TRUE(f.s.run.SessionEnding);
    EXPECT_EQ(f.Pointer(0), c.pointer);
  }
}

TEST(DownloadDelivery, BothWaysProtocolHandsOverToTheReplyImport) {
  DownloadFixture f;
  f.s.packet.ProtocolKind = 1;
  // The line about no packet has no keys, so it is waited for and not answered. It comes from the
  // reply import, which runs after the download, and Enter then closes it.
  f.Answers({{"Do you want to download this packet? ", "\r"},
             {"(ENTER)=being transfer? ", "\r"},
             {"JOHN, no packet was received.", ""},
             {"Press (Enter) ", "\r"}});
  // Goes through the command dispatch and not DownloadPacket, because the import is started there
  // and not by the download.
  f.RunCommand();
  // The re-send question is left out for this kind of protocol; the run goes straight on to the
  // reply.
  EXPECT_EQ(f.Seen().find("Re-send file"), std::string::npos);
  EXPECT_EQ(f.s.packet.ProtocolKind, 1);
  EXPECT_EQ(f.Pointer(0), 200);
  // The whole command alone goes into the batch file.
  EXPECT_NE(testing::ReadFile(f.Native(std::string(sample::kNodeDir) + "\\ROZAVAD.BAT")).find("\r\ntrue\r\n"),
            std::string::npos);
}

// With a goodbye after the transfer, the reply's import logs the caller
// off: a packet that did not get through has given its pointers back first.
TEST(DownloadDelivery, BothWaysProtocolWithGoodbyeLogsOffWithTheFailedPacketsPointersBack) {
  DownloadFixture f;
  f.s.packet.ProtocolKind = 1;
  f.s.packet.ProtocolList[static_cast<std::size_t>(f.s.packet.ProtocolChoice)].send = "false";
  f.s.run.GoodbyeAfterTransfer = true;
  f.Answers({{"Do you want to download this packet? ", "\r"}, {"(ENTER)=being transfer? ", "\r"}});
  // RunCommand would fail here, as it expects the session to go on after the command.
  DispatchCommand(f.s, 'D');
  EXPECT_TRUE(f.s.run.SessionEnding);
  EXPECT_EQ(f.s.run.EndKind, SessionEnd::Goodbye);
  EXPECT_EQ(f.Pointer(0), 150) << "logged off with the pointers the caller had";
}

// The reply of the same run comes after the download has returned: the
// pointers of a packet that did not get through go back once it has.
TEST(DownloadDelivery, BothWaysProtocolLeavesTheReplyAndTheRollbackToTheMainLoop) {
  struct Case {
    const char* name;
    std::string send;
    bool delivered;
  };
  for (const Case& c : {Case{"sent", "true", true}, Case{"driver failed", "false", false}}) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    f.s.packet.ProtocolKind = 1;
    f.s.packet.ProtocolList[static_cast<std::size_t>(f.s.packet.ProtocolChoice)].send = c.send;
    const std::int16_t today = f.s.caller.MessagesToday;
    f.Answers({{"Do you want to download this packet? ", "\r"}, {"(ENTER)=being transfer? ", "\r"}});
    // The result carries two separate facts to the caller: a reply is expected in both cases, even
    // when the driver failed, while Delivered tells whether the packet got through.
    const DownloadResult result = DownloadPacket(f.s);
    f.ExpectAllAnswered();
    EXPECT_TRUE(result.ReplyExpected);
    EXPECT_EQ(result.Delivered, c.delivered);
    EXPECT_EQ(f.Seen().find("no packet was received"), std::string::npos) << "the download imports nothing";
    // Checked between the two calls on purpose. After a failed driver the pointers still stand at
    // 200 here, and a caller that leaves out SettleDownloadPointers would lose the mail for the
    // user.
    EXPECT_EQ(f.Pointer(0), 200) << "the download itself takes nothing back";
    SettleDownloadPointers(f.s, result);
    EXPECT_EQ(f.Pointer(0), c.delivered ? 200 : 150);
    EXPECT_EQ(f.s.caller.MessagesToday, c.delivered ? today + kTotalCaptured : today);
  }
}

TEST(DownloadDelivery, LocalModeCopiesThePacketToThePathGiven) {
  testing::ScratchDir elsewhere;
  struct Case {
    const char* name;
    std::string typed;
    std::string expected_dir;  // empty: the configured path
    bool kept;
  };
  // The closing slash makes this a directory like the typed path, so the two cases differ just in
  // whether it exists.
  const std::string missing = (elsewhere / "no/such/dir") + "/";
  for (const Case& c : {Case{"Enter", "", "", true}, Case{"typed path", elsewhere / "", elsewhere / "", true},
                        Case{"a path that does not exist", missing, "", false}}) {
    SCOPED_TRACE(c.name);
    sample::SampleOptions local;
    local.Local = true;
    DownloadFixture f(local);
    // In local mode the fixture reads the prompts from the screen, not the line. No re-send answer
    // is queued, because the local copy ends with the Enter prompt.
    f.Answers({{"Do you want to download this packet? ", "\r"},
               {"' ? ", c.typed + "\r"},
               {"Press (Enter) ", "\r"}});
    f.Run();
    EXPECT_NE(f.console.screen().Dump().find("Enter Path to copy 'SATDEMO.QWK' to (ENTER)='C:\\DOWNLOAD' ?"),
              std::string::npos)
        << f.console.screen().Dump();
    // For the path that does not exist this falls back to the configured directory, so the test
    // also shows that the packet was not quietly copied there.
    const std::string dir = c.expected_dir.empty() ? f.Native(sample::kLocalDownloadPath) : c.expected_dir;
    EXPECT_EQ(fs::exists(fs::path(dir) / "SATDEMO.QWK"), c.kept && c.typed != missing);
    EXPECT_EQ(f.Pointer(0), c.kept ? 200 : 150);
    fs::remove(fs::path(dir) / "SATDEMO.QWK");
  }
}

// The three failures come at different moments: the first two while the packet is being scanned,
// the third after the caller has said yes. In each the caller gets a plain message, the sysop the
// details, and the pointers stay where they were.
TEST(DownloadDelivery, AnUnwritablePacketIsReportedAndNothingIsSent) {
  struct Case {
    const char* name;
    const char* file;  // made a way into a full disk; nullptr: no work directory
    bool asked;        // the caller had confirmed before it failed
    const char* logged;  // the error log's line, after the date
  };
  for (const Case& c : {Case{"no work directory", nullptr, false, "CONTROL.DAT"},
                        Case{"messages file", "MESSAGES.DAT", false, "MESSAGES.DAT"},
                        Case{"new-files list", "NEWFILES.DAT", true, "NEWFILES.DAT"}}) {
    SCOPED_TRACE(c.name);
    DownloadFixture f;
    // Without the directory the files cannot be opened. The other cases link the file to
    // /dev/full, a Linux device on which every write fails with no space left, so the error comes
    // from writing.
    if (c.file == nullptr) fs::remove_all(f.Native(sample::kWorkDir));
    else fs::create_symlink("/dev/full", f.Work(c.file));
    const std::int16_t today = f.s.caller.MessagesToday;
    std::vector<Answer> answers{{"Press (Enter) ", "\r"}};
    // The question goes in front of the Enter prompt, as answers are taken in order. In the cases
    // without it the failure must come before the question.
    if (c.asked) answers.insert(answers.begin(), {"Do you want to download this packet? ", "\r"});
    f.Answers(answers);
    f.Run();

    const std::string seen = f.Seen();
    // A full disk is named to the caller only when the disk is full.
    const std::string told = c.file == nullptr ? "The packet could not be written; nothing was sent."
                                               : "The packet could not be written (is the disk full?); nothing was sent.";
    EXPECT_NE(seen.find(told), std::string::npos) << seen;
    EXPECT_EQ(seen.find("satchel: writing"), std::string::npos) << "the sysop's line reached the caller";
    // The sysop reads the file, the Linux path it was and the cause, on the
    // screen and in the error log.
    const std::string work = f.Native(sample::kWorkDir);
    const std::string line = std::string("writing C:\\BBS\\NODE1\\WORK\\") + c.logged + " (" +
                             (c.file == nullptr ? f.root + "/BBS/NODE1/WORK" : work) + "/" + c.logged + "): " +
                             (c.file == nullptr ? "No such file or directory" : "No space left on device");
    // The screen is searched for the first 60 characters, so the match does not depend on how a
    // long path falls across a row. The whole line is compared in the log.
    EXPECT_NE(f.console.screen().Dump().find("satchel: " + line.substr(0, 60)), std::string::npos)
        << f.console.screen().Dump();
    const std::string log = f.home.Read("SATCHEL.ERR");
    // The date takes 19 characters, at 0 to 18, and the blank stands at 19. The size below is
    // therefore 20 plus the line plus 2 for the line end, which leaves no room for a second entry.
    EXPECT_EQ(log.find(" " + line + "\r\n"), 19u) << log;  // after the date, and the only line
    EXPECT_EQ(log.size(), 20 + line.size() + 2) << log;
    EXPECT_EQ(seen.find("Do you want") != std::string::npos, c.asked);
    EXPECT_EQ(seen.find("Transfer Protocol"), std::string::npos);
    EXPECT_EQ(f.Pointer(0), 150);
    EXPECT_EQ(f.Pointer(3), 140);
    EXPECT_EQ(f.s.caller.MessagesToday, today);
    EXPECT_FALSE(f.InWork("CONTROL.DAT"));
  }
}

}  // namespace
}  // namespace satchel
