// NEWFILES.DAT as a download writes it: the header, then the host's file
// directories and its upload directory as the options say.
#include "packet/new_files_scan.h"

#include "formats/new_files.h"
#include "mkbbs/sim_files.h"
#include "packet_fixture.h"

namespace satchel {
namespace {

// A listing entry line: the date mm-dd-yy in columns 24-31.
std::string Entry(std::string_view name, std::string_view date) {
  // The name takes 13 characters and the size 10, so 23 characters stand before the date and it
  // begins in column 24.
  return PadField(name, 13) + PadField("12345", 10) + std::string(date) + "  A file";
}

// A line with no date in columns 24-31. None of the expected bodies below contains it, so the scan
// has to drop it.
const std::string kTitle = "Listing of the files in this directory of the board\r\n";

// Splits at CR LF. Text after the last CR LF is dropped, so a file that ends with a line end gives
// no empty last element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  return lines;
}

class NewFilesTest : public testing::PacketTest {
 protected:
  NewFilesTest() {
    s.config.BbsName = "The Test Board";
    clock.SetDate({2026, 3, 16});
    s.caller.LastVisitDate = "260315";
    s.caller.LastVisitTime = "14:30";
  }

  std::string Listing(std::string_view name, std::string_view text) {
    const auto path = root / std::string(name);
    hostsim::WriteBytes(path, text);
    return path.string();
  }

  // Runs the scan into NEWFILES.DAT and returns its lines. The writer is closed before the file is
  // read back, so that the comparison sees the complete output.
  std::vector<std::string> Full() {
    BufferedWriter out;
    EXPECT_TRUE(out.Create((work / "NEWFILES.DAT").string()));
    NewFilesScan(s, out);
    EXPECT_TRUE(out.Close());
    return Lines(testing::ReadFile(work / "NEWFILES.DAT"));
  }
};

TEST_F(NewFilesTest, DirectoriesUploadsAndOptions) {
  const std::string one = Listing("DIR1", kTitle + Entry("ONE.ZIP", "03-20-26") + "\r\n");
  const std::string upload = Listing("UPLOAD", kTitle + Entry("UP.ZIP", "03-20-26") + "\r\n");
  // MISSING is never created: its directory still gets a heading in the expected body, but no
  // entries and no blank line after them.
  s.host.DirectoryList = {{one, "Games"}, {(root / "MISSING").string(), "Gone"}};
  s.host.UploadDirPath = upload;
  s.host.PrivateUploads = false;
  struct Case {
    bool scan_option, private_uploads;
    std::vector<std::string> body;
  };
  const Case cases[] = {
      {false, false,
       {"Scanning Directory 1    (Games)", Entry("ONE.ZIP", "03-20-26"), " ",
        "Scanning Directory 2    (Gone)", "Scanning Upload Directory", Entry("UP.ZIP", "03-20-26"), " "}},
      {true, false, {"Scanning Upload Directory", Entry("UP.ZIP", "03-20-26"), " "}},
      {true, true, {}},
  };
  for (const Case& c : cases) {
    s.config.NewFilesScanOption = c.scan_option;
    s.host.PrivateUploads = c.private_uploads;
    const auto lines = Full();
    // Guards the indexing and the begin() + 8 below. With both options on, the output is the eight
    // header lines alone and the body is empty.
    ASSERT_GE(lines.size(), 8u);
    // The title has 34 characters, and (80 - 34) / 2 = 23 blanks centre it in 80 columns. The date
    // line has 24 characters and so gets 28.
    EXPECT_EQ(lines[2], std::string(23, ' ') + "New Files Scan for: The Test Board");
    EXPECT_EQ(lines[5], std::string(28, ' ') + "Last Scan Date: 03/15/26");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.end()), c.body)
        << c.scan_option << c.private_uploads;
  }
}

}  // namespace
}  // namespace satchel
