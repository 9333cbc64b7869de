// The door configuration file: whole lines, INPUT items, flags, archivers,
// the tagline cut, and the files that must stop the start-up.
#include "formats/door_config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/startup_error.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ScratchDir;

// A good file, one value a line, in the order the reader takes them.
std::vector<std::string> GoodLines() {
  return {
      "satdemo",                 // 1 BbsId
      "Springfield, ST",         // 2
      "555-0100",                // 3
      "The \"Best\", BBS",       // 4 quotes and commas belong to a whole line
      "Demo Sysop",              // 5
      "C:\\PCB\\NODE1",          // 6
      "C:\\PCB\\WORK1",          // 7
      "Y",                       // 8 swapping
      "COPY C:\\LOG X",          // 9
      "ignored, \"really\"",     // 10
      "y",                       // 11
      "n",                       // 12
      "C:\\PCB\\PCBPROT.DAT",    // 13
      "Yes",                     // 14
      "WELCOME",                 // 15
      "NEWS",                    // 16
      "GOODBYE",                 // 17
      "3",                       // 18 node number
      "50", "\"200\"", " 500 ", "800", "1000",  // 19-23
      "1500",                    // 24
      "2",                       // 25 archiver count
      "ZIP archives", "unzip -o -j -qq", "zip -q -j",
      "ARJ, old", "arj x", "arj a",
      "C:\\UP",
      "C:\\DOWN",
      "Satchel tagline",
  };
}

// Every line gets the end, the last one too; a test that wants an unfinished last line has to cut
// it off afterwards.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

TEST(DoorConfig, ReadsEveryValueOfAGoodFile) {
  // Both line ends must give the same values, with no carriage return left in any of them.
  for (const std::string end : {"\r\n", "\n"}) {
    DoorConfig c = ParseDoorConfig(Join(GoodLines(), end), "satchel.cfg");
    // The id is written in lower case in the file and comes back in upper case.
    EXPECT_EQ(c.BbsId, "SATDEMO");
    EXPECT_EQ(c.BbsCity, "Springfield, ST");
    EXPECT_EQ(c.BbsPhone, "555-0100");
    EXPECT_EQ(c.BbsName, "The \"Best\", BBS");
    EXPECT_EQ(c.SysopName, "Demo Sysop");
    EXPECT_EQ(c.NodeDirectory, "C:\\PCB\\NODE1");
    EXPECT_EQ(c.WorkDirectory, "C:\\PCB\\WORK1");
    EXPECT_TRUE(c.UseSwapping);
    EXPECT_EQ(c.PostTransferCommand, "COPY C:\\LOG X");
    EXPECT_TRUE(c.NewFilesAllowed);
    EXPECT_FALSE(c.NewFilesScanOption);
    EXPECT_EQ(c.ProtocolListPath, "C:\\PCB\\PCBPROT.DAT");
    EXPECT_TRUE(c.ReplyImportOption);
    EXPECT_EQ(c.WelcomeFile, "WELCOME");
    EXPECT_EQ(c.NewsFile, "NEWS");
    EXPECT_EQ(c.GoodbyeFile, "GOODBYE");
    EXPECT_EQ(c.NodeNumber, 3);
    EXPECT_EQ(c.RateLimitTable, (std::vector<std::string>{"50", "200", "500", "800", "1000", "1500"}));
    ASSERT_EQ(c.ArchiverTable.size(), 2u);
    EXPECT_EQ(c.ArchiverTable[0].name, "ZIP archives");
    EXPECT_EQ(c.ArchiverTable[0].unpack, "unzip -o -j -qq");
    EXPECT_EQ(c.ArchiverTable[0].pack, "zip -q -j");
    // Archiver lines are taken whole, so the comma does not split the name.
    EXPECT_EQ(c.ArchiverTable[1].name, "ARJ, old");
    EXPECT_EQ(c.LocalUploadPath, "C:\\UP");
    EXPECT_EQ(c.LocalDownloadPath, "C:\\DOWN");
    EXPECT_EQ(c.TaglineText, "Satchel tagline");
  }
}

TEST(DoorConfig, ItemsMayShareALineAsDosReadsThem) {
  std::vector<std::string> lines = GoodLines();
  // Lines 18-25 of the table written as two lines of comma-separated items.
  lines.erase(lines.begin() + 17, lines.begin() + 25);
  // Eight items replace the eight lines: the first line gives the node number and two limits, the
  // second the other four limits and the archiver count.
  lines.insert(lines.begin() + 17, {"7, \"60\",210", "510,810,1010,1510, 1"});
  // With eight lines now two, the first archiver stands at indexes 19 to 21 and the second at 22
  // to 24. The second must go because the count is now 1.
  lines.erase(lines.begin() + 22, lines.begin() + 25);  // one archiver only
  DoorConfig c = ParseDoorConfig(Join(lines, "\r\n"), "satchel.cfg");
  EXPECT_EQ(c.NodeNumber, 7);
  EXPECT_EQ(c.RateLimitTable, (std::vector<std::string>{"60", "210", "510", "810", "1010", "1510"}));
  ASSERT_EQ(c.ArchiverTable.size(), 1u);
  EXPECT_EQ(c.ArchiverTable[0].pack, "zip -q -j");
  // Shows that whole-line reading resumes in the right place after the shared lines.
  EXPECT_EQ(c.LocalUploadPath, "C:\\UP");
  EXPECT_EQ(c.TaglineText, "Satchel tagline");
}

TEST(DoorConfig, FlagLines) {
  struct Case {
    const char* text;
    bool swapping;  // line 8: only an upper-case Y first
    bool flag;      // lines 11, 12, 14: a Y of either case anywhere
  };
  // The row " Y" separates the two rules: its first character is a space, so swapping stays off,
  // while the other flags find the Y further on.
  const Case cases[] = {
      {"Y", true, true},   {"Yes", true, true},  {"y", false, true}, {"yes", false, true},
      {" Y", false, true}, {"no, y", false, true}, {"N", false, false}, {"", false, false},
  };
  for (const Case& k : cases) {
    std::vector<std::string> lines = GoodLines();
    lines[7] = lines[10] = lines[11] = lines[13] = k.text;
    DoorConfig c = ParseDoorConfig(Join(lines, "\r\n"), "satchel.cfg");
    EXPECT_EQ(c.UseSwapping, k.swapping) << '"' << k.text << '"';
    EXPECT_EQ(c.NewFilesAllowed, k.flag) << k.text;
    EXPECT_EQ(c.NewFilesScanOption, k.flag) << k.text;
    EXPECT_EQ(c.ReplyImportOption, k.flag) << k.text;
  }
}

TEST(DoorConfig, TaglineIsCutTo54Characters) {
  std::vector<std::string> lines = GoodLines();
  // The ten different letters make the cut visible: 54 characters are the fifty a's and "bcde".
  const std::string sixty = std::string(50, 'a') + "bcdefghijk";
  lines.back() = sixty;
  EXPECT_EQ(ParseDoorConfig(Join(lines, "\r\n"), "satchel.cfg").TaglineText, sixty.substr(0, 54));
  // The last line may lack its line end.
  std::string text = Join(lines, "\r\n");
  // Removes the two bytes of the final line end.
  text.resize(text.size() - 2);
  EXPECT_EQ(ParseDoorConfig(text, "satchel.cfg").TaglineText.size(), 54u);
}

TEST(DoorConfig, UnusableFilesStopTheStartUpNamingFileAndLine) {
  auto with_count = [](const std::string& count) {
    std::vector<std::string> lines = GoodLines();
    lines[24] = count;
    return Join(lines, "\r\n");
  };
  auto cut_after = [](std::size_t n) {
    std::vector<std::string> lines = GoodLines();
    lines.resize(n);
    return Join(lines, "\r\n");
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // A count can fail in three ways, each with its own wording: a number outside 1-10, text that is
  // no number, and a number beyond the 16-bit range such as 70000.
  const Case cases[] = {
      {with_count("0"), "satchel.cfg: archiver count 0 is outside 1-10 (line 25)"},
      {with_count("11"), "satchel.cfg: archiver count 11 is outside 1-10 (line 25)"},
      {with_count("-1"), "satchel.cfg: archiver count -1 is outside 1-10 (line 25)"},
      {with_count("two"), "satchel.cfg: archiver count \"two\" is not a number 1-10 (line 25)"},
      {with_count("70000"), "satchel.cfg: the archiver count 70000 is outside -32768 to 32767 (line 25)"},
      {"", "satchel.cfg: the file ends before the BBS id (line 1)"},
      {cut_after(17), "satchel.cfg: the file ends before the node number (line 18)"},
      {cut_after(21), "satchel.cfg: the file ends before the message limits (line 22)"},
      {cut_after(29), "satchel.cfg: the file ends before the unpack command of archiver 2 (line 30)"},
      {cut_after(33), "satchel.cfg: the file ends before the tagline (line 34)"},
  };
  for (const Case& k : cases) {
    try {
      ParseDoorConfig(k.text, "satchel.cfg");
      // Reached only when no error was thrown; without it a file that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << "no error for: " << k.message;
    } catch (const StartupError& e) {
      EXPECT_EQ(e.message, k.message);
    }
  }
}

TEST(DoorConfig, ReadsTheFileByItsPathAndReportsAMissingOne) {
  ScratchDir dir;
  const std::string path = dir.Write("satchel.cfg", Join(GoodLines(), "\r\n"));
  EXPECT_EQ(ReadDoorConfigFile(path).BbsId, "SATDEMO");
  try {
    ReadDoorConfigFile(dir / "missing.cfg");
    ADD_FAILURE() << "a missing file was read";
  } catch (const StartupError& e) {
    // Only the file name is looked for, as the rest of the path depends on the scratch directory.
    EXPECT_NE(e.message.find("missing.cfg"), std::string::npos) << e.message;
  }
}

TEST(DoorConfig, ChosenArchiverFromOne) {
  DoorConfig config;
  config.ArchiverTable = {{"ZIP", "unzip", "zip"}, {"ARC", "arc x", "arc a"}};
  struct Case {
    int choice;
    const char* name;  // nullptr: none
  };
  // Choices count from 1 while the table counts from 0, so 2 is the last valid choice here, and 0,
  // 3 and -1 must give no archiver.
  const Case cases[] = {{1, "ZIP"}, {2, "ARC"}, {0, nullptr}, {3, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    const Archiver* a = ChosenArchiver(config, c.choice);
    // Stops the test when one side is null and the other is not, before the name is read through
    // either pointer.
    ASSERT_EQ(a != nullptr, c.name != nullptr) << c.choice;
    if (a != nullptr) {
      EXPECT_EQ(a->name, c.name);
    }
  }
  // With an empty table even the first choice has nothing to point at.
  EXPECT_EQ(ChosenArchiver(DoorConfig{}, 1), nullptr);
}

}  // namespace
}  // namespace satchel
