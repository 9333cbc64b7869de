// A listing scanned in parts side by side gives exactly what one scan from
// start to end gives, wherever the parts begin: inside an entry's
// continuation lines, inside a line, on a line end, with or without the
// memory a part may hold.
#include "formats/listing_parts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/new_files.h"
#include "platform/files.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ScratchDir;

// An entry line: the date mm-dd-yy in columns 24-31.
std::string Entry(std::string_view name, std::string_view date, std::string_view description) {
  std::string line(name);
  line.resize(13, ' ');
  // The name fills 13 columns and this piece 10 more, which puts the date's first character in
  // column 24. A name longer than 13 would be cut by the resize above.
  line += "12345     ";
  return line + std::string(date) + " " + std::string(description);
}

// Listing lines of every kind the filter tells apart.
std::string RandomListing(unsigned seed, std::size_t lines) {
  // The standard fixes the sequence of mt19937 for a seed, and taking the remainder avoids the
  // distributions, whose results differ between libraries. A failing seed therefore gives the same
  // listing again.
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* years[] = {"24", "25", "26", "27"};
  std::string text = "Listing title line\r\n";
  for (std::size_t i = 0; i < lines; ++i) {
    // Months run from 01 to 09 and days from 10 to 19, so every field has two digits and every
    // date is valid.
    const std::string date = "0" + std::to_string(1 + pick(9)) + "-1" + std::to_string(pick(10)) + "-" + years[pick(4)];
    const std::string end = pick(5) == 0 ? "\n" : "\r\n";
    switch (pick(10)) {
      case 0: text += "                               | more about it" + end; break;
      case 1: text += "                               | " + end; break;
      case 2: text += end; break;                                     // empty
      case 3: text += "\r" + end; break;                              // a lone CR
      case 4: text += " " + Entry("BLANKED.ZIP", date, "looks like one") + end; break;
      case 5: text += "short line" + end; break;
      // More than 5000 characters in one line, so a part can begin far inside it, and the line
      // alone exceeds the 700 bytes of memory tried below.
      case 6: text += Entry("LONG.ZIP", date, std::string(5000 + pick(300), 'x')) + end; break;
      // Cases 7 to 9 land here, so about three lines in ten are plain entries.
      default: text += Entry("F" + std::to_string(i) + ".ZIP", date, "A file") + end; break;
    }
  }
  if (pick(2) == 0) text += Entry("LAST.ZIP", "01-01-27", "no line end");
  return text;
}

class ListingPartsTest : public ::testing::Test {
 protected:
  // Writes the listing, scans it and returns the output file's bytes. One part takes the
  // path-based call and serves as the reference; more parts go to ScanListingParts directly, where
  // the memory limit can be set. With one part, memory is not used.
  std::string Scan(const std::string& listing, std::string_view visit, unsigned parts, std::size_t memory,
                   bool graphics = false) {
    const std::string path = dir / "LIST";
    EXPECT_TRUE(platform::WriteWholeFile(path, listing));
    platform::File file;
    EXPECT_TRUE(file.Open(path, platform::File::Mode::Read));
    BufferedWriter out;
    EXPECT_TRUE(out.Create(dir / "OUT"));
    if (parts == 1) ScanListingInParts(path, visit, graphics, 1, out);
    else ScanListingParts(file, file.Size(), visit, graphics, parts, out, memory);
    // Closed before the file is read back, since bytes may still be in the writer's buffer.
    EXPECT_TRUE(out.Close());
    return platform::ReadWholeFile(dir / "OUT").value_or("<none>");
  }

  ScratchDir dir;
};

TEST_F(ListingPartsTest, PartsGiveWhatOneScanGives) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // Seeds 3, 6, 9 and 12 give long listings of 4000 lines, the others 300.
    const std::string listing = RandomListing(seed, seed % 3 == 0 ? 4000 : 300);
    for (std::string_view visit : {"2603-15", "2501-01", "-", ""}) {
      const std::string whole = Scan(listing, visit, 1, 0, seed % 2 == 0);
      ASSERT_FALSE(whole.empty());
      for (unsigned parts : {2u, 3u, 5u, 8u, 31u}) {
        // The usual limit, none at all, and 700 bytes, which a part can outgrow midway.
        for (std::size_t memory : {kListingPartMemory, std::size_t{0}, std::size_t{700}}) {
          SCOPED_TRACE(::testing::Message() << "seed " << seed << " visit " << visit << " parts " << parts
                                          << " memory " << memory);
          EXPECT_EQ(Scan(listing, visit, parts, memory, seed % 2 == 0), whole);
        }
      }
    }
  }
}

TEST_F(ListingPartsTest, AnEntrysContinuationLinesAcrossSeveralParts) {
  std::string listing = "Title\r\n" + Entry("NEW.ZIP", "03-20-26", "The new one") + "\r\n";
  // These 3000 lines are nearly the whole listing, so with 4 or 7 parts some hold nothing but
  // continuation lines and cannot tell by themselves whether their entry is wanted.
  for (int i = 0; i < 3000; ++i) listing += "                               | line " + std::to_string(i) + "\r\n";
  listing += Entry("OLD.ZIP", "03-20-20", "An old one") + "\r\n";
  for (int i = 0; i < 50; ++i) listing += "                               | old " + std::to_string(i) + "\r\n";
  const std::string whole = Scan(listing, "2603-15", 1, 0);
  EXPECT_NE(whole.find("  line 2999\r\n \r\n"), std::string::npos);  // closed once, after the last
  // Lines under an entry from before the visit are dropped along with it.
  EXPECT_EQ(whole.find("old 0"), std::string::npos);
  for (unsigned parts : {2u, 4u, 7u})
    for (std::size_t memory : {kListingPartMemory, std::size_t{0}}) EXPECT_EQ(Scan(listing, "2603-15", parts, memory), whole);
}

// After the first line there are only continuation lines, so no later part ever meets the start of
// an entry, and the decision made in the first part must hold to the end of the file.
TEST_F(ListingPartsTest, AListingWithoutAnotherLineStartingInColumnOne) {
  std::string listing = Entry("NEW.ZIP", "03-20-26", "The new one, first line") + "\r\n";
  for (int i = 0; i < 500; ++i) listing += "                               | line " + std::to_string(i) + "\r\n";
  const std::string whole = Scan(listing, "2603-15", 1, 0);
  for (unsigned parts : {2u, 3u, 9u}) EXPECT_EQ(Scan(listing, "2603-15", parts, kListingPartMemory), whole);
}

}  // namespace
}  // namespace satchel
