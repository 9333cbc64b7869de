// Taking the import's files out of a reply packet: only the wanted names,
// found whatever their case and path, and every byte of every member
// counted against the limit whatever the headers claim.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/reply_archive.h"
#include "reply/crafted_zip.h"
#include "support/reply_packet.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;

const std::vector<std::string> kWanted = {"SATDEMO.MSG", "TODOOR.EXT"};

struct Unpacked {
  ArchiveUnpack result;
  std::set<std::string> names;  // what the work directory holds afterwards
  long long bytes = 0;          // in all
};

Unpacked UnpackInto(const ScratchDir& dir, const std::string& packet_bytes, long long limit) {
  const std::string packet = dir.Write("in/SATDEMO.REP", packet_bytes);
  const std::string work = dir.MakeDir("work");
  platform::File file;
  EXPECT_TRUE(file.OpenUntrusted(packet));
  Unpacked out{UnpackNamedMembers(file, work, kWanted, limit), {}, 0};
  for (const auto& e : fs::directory_iterator(work)) {
    out.names.insert(e.path().filename().string());
    if (e.is_regular_file()) out.bytes += static_cast<long long>(e.file_size());
  }
  return out;
}

// A deflated packet made by zip, as a reader sends one.
std::string Zipped(const ScratchDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string packet = dir / "made.zip";
  fs::remove(packet);
  EXPECT_TRUE(testing::ZipPacket(packet, files, dir / "scratch"));
  fs::remove_all(dir / "scratch");
  return ReadFile(packet);
}

TEST(UnpackNamedMembers, TakesOnlyTheWantedNamesWhateverTheirCaseOrPath) {
  ScratchDir dir;
  const std::string zip = testing::CraftedZip({
      {"../ESCAPED.TXT", "up one"},
      {"/tmp/ABSOLUTE.TXT", "absolute"},
      {"sub/", ""},
      {"sub/deeper/satdemo.msg", "the replies"},
      {"C:\\READER\\ToDoor.Ext", "AREA 1 a\r\n"},
      {"SATDEMO.MSG/", ""},
  });
  const Unpacked u = UnpackInto(dir, zip, 1000);
  EXPECT_EQ(u.result, ArchiveUnpack::Done);
  EXPECT_EQ(u.names, (std::set<std::string>{"SATDEMO.MSG", "TODOOR.EXT"}));
  EXPECT_EQ(dir.Read("work/SATDEMO.MSG"), "the replies");
  EXPECT_EQ(dir.Read("work/TODOOR.EXT"), "AREA 1 a\r\n");
  struct stat st;
  ASSERT_EQ(::stat((dir / "work/SATDEMO.MSG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The limit against what is really read: headers that claim 4 bytes, many
// members none of which is wanted, one name over and over, and the exact
// limit against one byte over it.
TEST(UnpackNamedMembers, CountsWhatTheMembersReallyHoldAgainstTheLimit) {
  ScratchDir dir;
  const std::string msg(1000, 'r');
  struct Case {
    const char* what;
    std::string packet;
    long long limit;
    ArchiveUnpack want;
  };
  std::vector<std::pair<std::string, std::string>> many;
  for (int k = 0; k < 40; ++k) many.push_back({"JUNK" + std::to_string(k), std::string(90'000, 'j')});
  many.push_back({"SATDEMO.MSG", msg});
  const Case cases[] = {
      {"sizes claimed as 4 bytes",
       testing::WithClaimedSizes(
           Zipped(dir, {{"BIG1", std::string(3'000'000, '\0')}, {"BIG2", std::string(3'000'000, '\0')},
                        {"SATDEMO.MSG", msg}}),
           4, "SATDEMO.MSG"),
       1'000'000, ArchiveUnpack::TooLarge},
      {"sizes claimed as 4 bytes, within the limit",
       testing::WithClaimedSizes(Zipped(dir, {{"BIG1", std::string(30'000, '\0')}, {"SATDEMO.MSG", msg}}), 4,
                                 "SATDEMO.MSG"),
       1'000'000, ArchiveUnpack::Done},
      {"forty members that are not wanted", Zipped(dir, many), 1'000'000, ArchiveUnpack::TooLarge},
      {"the reply file over and over",
       testing::CraftedZip({{"SATDEMO.MSG", std::string(600, 'a')}, {"satdemo.msg", std::string(600, 'b')}}),
       1000, ArchiveUnpack::TooLarge},
      {"exactly the limit", testing::CraftedZip({{"X", std::string(400, 'x')}, {"SATDEMO.MSG", msg}}), 1400,
       ArchiveUnpack::Done},
      {"one byte over", testing::CraftedZip({{"X", std::string(401, 'x')}, {"SATDEMO.MSG", msg}}), 1400,
       ArchiveUnpack::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir run;
    const Unpacked u = UnpackInto(run, c.packet, c.limit);
    EXPECT_EQ(u.result, c.want);
    EXPECT_LE(u.bytes, c.limit) << "never more written than the limit";
    if (c.want == ArchiveUnpack::Done) {
      EXPECT_EQ(run.Read("work/SATDEMO.MSG"), msg);
    }
  }
}

// A tar archive holds a reply as well as a ZIP does; what is no archive,
// or a link where the reply file should be, gives no reply file.
TEST(UnpackNamedMembers, ReadsOtherKindsAndLeavesNoReplyFileFromWhatIsNotOne) {
  ScratchDir dir;
  dir.Write("t/SATDEMO.MSG", "from a tar");
  ASSERT_EQ(testing::Run({"tar", "-cf", dir / "packet.tar", "SATDEMO.MSG"}, dir / "t"), 0);
  const Unpacked tar = UnpackInto(dir, ReadFile(dir / "packet.tar"), 1000);
  EXPECT_EQ(tar.result, ArchiveUnpack::Done);
  EXPECT_EQ(dir.Read("work/SATDEMO.MSG"), "from a tar");

  ScratchDir text;
  EXPECT_EQ(UnpackInto(text, std::string(5000, 'A'), 1000).result, ArchiveUnpack::Unreadable);
  EXPECT_TRUE(fs::is_empty(text / "work"));

  ScratchDir linked;
  linked.Write("l/target", "elsewhere");
  fs::create_symlink(linked / "l/target", linked / "l/SATDEMO.MSG");
  ASSERT_EQ(testing::Run({"zip", "-q", "-y", linked / "link.zip", "SATDEMO.MSG"}, linked / "l"), 0);
  const Unpacked link = UnpackInto(linked, ReadFile(linked / "link.zip"), 1000);
  EXPECT_EQ(link.result, ArchiveUnpack::Done);
  EXPECT_TRUE(link.names.empty());
}

// XMODEM pads the last block of what it receives; bytes before the
// archive (a self-extractor's) move its members.
TEST(UnpackNamedMembers, FindsTheMembersWithPaddingAfterOrBytesBeforeTheArchive) {
  const std::string zip = testing::CraftedZip({{"SATDEMO.MSG", "the replies"}});
  const std::pair<const char*, std::string> cases[] = {
      {"XMODEM padding", zip + std::string(1000, '\x1A')},
      {"a stub before it", std::string(3000, 'S') + zip},
  };
  for (const auto& [what, packet] : cases) {
    SCOPED_TRACE(what);
    ScratchDir dir;
    const Unpacked u = UnpackInto(dir, packet, 1000);
    EXPECT_EQ(u.result, ArchiveUnpack::Done);
    EXPECT_EQ(dir.Read("work/SATDEMO.MSG"), "the replies");
  }
}

// A packet cut short in the middle of the reply file leaves none.
TEST(UnpackNamedMembers, AReplyFileCutShortIsRemoved) {
  ScratchDir dir;
  std::string zip = testing::CraftedZip({{"SATDEMO.MSG", std::string(5000, 'm')}});
  zip.resize(3000);
  const Unpacked u = UnpackInto(dir, zip, 100'000);
  EXPECT_NE(u.result, ArchiveUnpack::TooLarge);
  EXPECT_TRUE(u.names.empty());
}

}  // namespace
}  // namespace satchel
