// NEWFILES.DAT: header, headings and the listing scan.
#include "formats/new_files.h"

#include "formats/listing_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "mkbbs/sim_files.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

// A listing entry line: the date mm-dd-yy in columns 24-31.
std::string Entry(std::string_view name, std::string_view date, std::string_view description = "A file") {
  // 13 and 10 characters come first, so the date fills offsets 23 to 30. With the default
  // description a line is 23 + 8 + 2 + 6 = 39 characters.
  return PadField(name, 13) + PadField("12345", 10) + std::string(date) + "  " + std::string(description);
}

// 53 bytes with its CR LF, so a listing that begins with it is already over the 50 bytes up to
// which a scan finds no entries. It also fills the first line, which is never taken as an entry.
const std::string kTitle = "Listing of the files in this directory of the board\r\n";

// Splits at CR LF and returns the lines without it. A last piece that has no CR LF fails the
// running test and is not returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    // Without this break npos + 2 would wrap round to 1 and the loop would never end.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Each test gets a new fixture, so graphics starts out false; the scans within one test write over
// the same LIST and OUT.
class NewFilesTest : public ::testing::Test {
 protected:
  // The lines of one listing's scan.
  std::vector<std::string> Scan(std::string_view text, std::string_view visit = "2603-15") {
    const std::string path = dir.Write("LIST", text);
    BufferedWriter out;
    EXPECT_TRUE(out.Create(dir / "OUT"));
    ScanListing(path, visit, graphics, out);
    // Bytes may still be in the writer's buffer until Close, so OUT is read only after it.
    EXPECT_TRUE(out.Close());
    return Lines(dir.Read("OUT"));
  }

  testing::ScratchDir dir{"satchel-newfiles"};
  bool graphics = false;
};

TEST(NewFilesHeader, BoardCentredTodayAndTheLastVisit) {
  const auto lines = Lines(NewFilesHeader("Twenty Characters!!!", {2026, 3, 16}, "260315"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], std::string(24, ' ') + "S a t c h e l  -  QWK for PCBoard");
  // The label and the name are 20 characters each; 40 of 80 columns leave 20 on either side.
  EXPECT_EQ(lines[2], std::string(20, ' ') + "New Files Scan for: Twenty Characters!!!");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], std::string(28, ' ') + "Today's Date  : 03/16/26");
  EXPECT_EQ(lines[5], std::string(28, ' ') + "Last Scan Date: 03/15/26");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], std::string(79, '-'));

  // A first visit, and no room to centre: flush left.
  const auto first = Lines(NewFilesHeader(std::string(70, 'N'), {2026, 3, 16}, ""));
  // An empty visit date leaves only the slashes between its parts.
  EXPECT_EQ(first[5], std::string(28, ' ') + "Last Scan Date: //");
  EXPECT_EQ(first[2], "New Files Scan for: " + std::string(70, 'N'));
}

TEST(NewFilesHeadings, DirectoryNumberColumn) {
  // The bracket stands five characters after the start of the number for 1 and 10. 12345 is not
  // cut: it keeps one space and moves the bracket one column on.
  EXPECT_EQ(DirectoryHeading(1, "Games"), "Scanning Directory 1    (Games)");
  EXPECT_EQ(DirectoryHeading(10, "Utilities"), "Scanning Directory 10   (Utilities)");
  EXPECT_EQ(DirectoryHeading(12345, "Many"), "Scanning Directory 12345 (Many)");
  // The key is the year followed by mm-dd as a listing line spells it, so comparing keys as text
  // puts dates in order.
  EXPECT_EQ(VisitDateKey("260315"), "2603-15");
  // A dash sorts before the digits, so the key of a first visit comes before every dated entry.
  EXPECT_EQ(VisitDateKey(""), "-");
}

TEST_F(NewFilesTest, EntriesFromTheDayOfTheLastVisitOn) {
  // LASTYEAR.ZIP has the latest month and day but the earliest year, so it shows that the year is
  // compared first.
  const std::string listing = kTitle + Entry("OLD.ZIP", "03-14-26") + "\r\n" +
                              Entry("SAME.ZIP", "03-15-26") + "\r\n" + Entry("NEW.ZIP", "04-01-26") +
                              "\r\n" + Entry("LASTYEAR.ZIP", "12-31-25") + "\r\n" +
                              "Not an entry line at all\r\n";
  struct Case {
    const char* visit;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"2603-15", {"SAME.ZIP", "NEW.ZIP"}},
      {"2603-16", {"NEW.ZIP"}},
      {"-", {"OLD.ZIP", "SAME.ZIP", "NEW.ZIP", "LASTYEAR.ZIP"}},  // first visit
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& name : c.names) {
      // Repeats the dates of the listing above; a name without a branch of its own here gets
      // 12-31-25.
      expected.push_back(Entry(name, name == "OLD.ZIP" ? "03-14-26" : name == "SAME.ZIP" ? "03-15-26"
                                                      : name == "NEW.ZIP" ? "04-01-26" : "12-31-25"));
      expected.push_back(" ");
    }
    EXPECT_EQ(Scan(listing, c.visit), expected) << c.visit;
  }
}

TEST_F(NewFilesTest, ContinuationLinesAndTheBarWithoutGraphics) {
  // "old more" belongs to an entry that is too old and must go with it. In "more one | two" only
  // the leading bar becomes a space, which keeps the text in its column.
  const std::string listing = kTitle + Entry("OLD.ZIP", "03-14-26") + "\r\n" +
                              "                               | old more\r\n" +
                              Entry("NEW.ZIP", "03-20-26") + "\r\n" +
                              "                               | more one | two\r\n" +
                              "                               | more two\r\n" +
                              "    more three\r\n" + Entry("NEXT.ZIP", "03-14-26") + "\r\n";
  const std::vector<std::string> plain = {
      Entry("NEW.ZIP", "03-20-26"), "                                 more one | two",
      "                                 more two", "    more three", " "};
  EXPECT_EQ(Scan(listing), plain);

  graphics = true;
  // From here on the name hides the fixture's flag, so the flag has to be set before this line;
  // Scan still reads the flag.
  const std::vector<std::string> graphics = {
      Entry("NEW.ZIP", "03-20-26"), "                               | more one | two",
      "                               | more two", "    more three", " "};
  EXPECT_EQ(Scan(listing), graphics);
}

TEST_F(NewFilesTest, FirstLineSmallFilesAndLastLineWithoutLineEnd) {
  // The first line of a listing is never an entry.
  const std::string first_is_entry = Entry("FIRST.ZIP", "03-20-26") + "\r\n" + Entry("SECOND.ZIP", "03-20-26") + "\r\n";
  EXPECT_EQ(Scan(first_is_entry), (std::vector<std::string>{Entry("SECOND.ZIP", "03-20-26"), " "}));
  // 50 bytes or less: no entries.
  const std::string tiny = "x\r\n" + Entry("A.ZIP", "03-20-26").substr(0, 40) + "\r\n";
  // 3 + 39 + 2 = 44 bytes. The entry is whole and new enough, so only the size of the file keeps
  // it out.
  ASSERT_LE(tiny.size(), 50u);
  EXPECT_TRUE(Scan(tiny).empty());
  // No line end after the last line; LF-only line ends as well.
  const std::string unended = kTitle + Entry("A.ZIP", "03-20-26") + "\n" + Entry("B.ZIP", "03-20-26") +
                              "\r\n                               | last words";
  // Lines splits at CR LF alone, so this also checks that the scan writes CR LF after lines that
  // came with a bare LF or with no line end.
  EXPECT_EQ(Scan(unended), (std::vector<std::string>{Entry("A.ZIP", "03-20-26"), " ",
                                                     Entry("B.ZIP", "03-20-26"),
                                                     "                                 last words", " "}));
}

TEST_F(NewFilesTest, LinesCrossingTheReadBlocks) {
  // An entry line starting at every offset around the end of the first
  // block: the boundary falls inside it, on its date, on its CR or its LF.
  const std::string across = Entry("ACROSS.ZIP", "03-20-26");
  const std::string filler = "                               | filler text\r\n";
  // At 0 the entry begins the second block; at 40 its CR is the last byte of the first block and
  // its LF the first of the next; at 41 the entry and its line end just fill the first block.
  for (std::size_t back = 0; back <= across.size() + 2; ++back) {
    std::string listing = kTitle;
    const std::size_t start = kListingBlock - back;
    while (listing.size() + filler.size() + 3 < start) listing += filler;
    // The loop stops with more than three bytes left before start, so this unsigned count cannot
    // wrap below zero.
    listing.append(start - listing.size() - 2, 'z');
    listing += "\r\n";
    ASSERT_EQ(listing.size(), start);
    listing += across + "\r\n";
    // Brings the listing to one byte short of two blocks, so the CR that follows ends the second
    // block and the LF begins the third, whatever back is.
    listing += std::string(kListingBlock * 2 - listing.size() - 1, 'y');
    listing += "\r\n" + Entry("AFTER.ZIP", "03-21-26") + "\r\n";
    EXPECT_EQ(Scan(listing), (std::vector<std::string>{across, " ", Entry("AFTER.ZIP", "03-21-26"), " "}))
        << back;
  }
}

TEST_F(NewFilesTest, VisitKeysOfEveryLengthAgainstTheYearsOfTheEntries) {
  // Continuation lines have blanks where an entry has its year; the short
  // line at the end is tested beside the bytes of the longer ones before it.
  graphics = true;  // continuation lines copied as they stand
  // The nines would sort after each key below, yet that line is expected in no result: a late year
  // alone does not make an entry.
  const std::string listing = kTitle + Entry("OLD.ZIP", "12-31-25") + "\r\n" +
                              Entry("SAME.ZIP", "03-15-26") + "\r\n" + "                               | more\r\n" +
                              "99999999999999999999999999999999 no date\r\n" + Entry("NEW.ZIP", "01-02-27") +
                              "\r\n" + "   |\r\n" + "x";
  struct Case {
    std::string_view visit;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> all = {Entry("OLD.ZIP", "12-31-25"),  " ", Entry("SAME.ZIP", "03-15-26"),
                                        "                               | more", " ", Entry("NEW.ZIP", "01-02-27"),
                                        "   |", " "};
  // Offsets into all: 2 skips OLD.ZIP and its blank line, 5 also SAME.ZIP with its continuation
  // and blank. A line added to all shifts them.
  const std::vector<std::string> from_same(all.begin() + 2, all.end());
  const std::vector<std::string> only_new(all.begin() + 5, all.end());
  // Keys compare as text, and a key that is the start of another sorts before it. "26" lies
  // between 2512-31 and 2603-15, so SAME.ZIP is in; "2603-15 and more" sorts after 2603-15, so it
  // is out; "3" is past 2701-02 and leaves nothing.
  for (const Case& c : {Case{"", all}, Case{"2", all}, Case{"26", from_same}, Case{"2603-15", from_same},
                        Case{"2603-15 and more", only_new}, Case{"27", only_new}, Case{"3", {}}}) {
    SCOPED_TRACE(std::string(c.visit));
    EXPECT_EQ(Scan(listing, c.visit), c.lines);
  }
}

TEST_F(NewFilesTest, OverlongLineIsCutAndTheScanGoesOn) {
  const std::string huge = Entry("HUGE.ZIP", "03-20-26", std::string(50000, 'd'));
  const std::string listing = kTitle + huge + "\r\n" + Entry("NEXT.ZIP", "03-20-26") + "\r\n";
  const auto lines = Scan(listing);
  // Two entries, each with its blank line: the cut-off rest of the long line must not come out as
  // a line of its own.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], huge.substr(0, kMaxListingLine));
  EXPECT_EQ(lines[2], Entry("NEXT.ZIP", "03-20-26"));
}

}  // namespace
}  // namespace satchel
