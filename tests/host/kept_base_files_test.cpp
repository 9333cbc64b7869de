// Base files kept open between locks: a base renamed over meanwhile gets
// the later messages in the new file, the lock is still taken and given up
// around each use, and a base held elsewhere is opened again by its path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/message_base.h"
#include "mkbbs/sim_message_base.h"
#include "one_block_message.h"
#include "platform/files.h"
#include "support/fake_clock.h"
#include "support/file_bytes.h"
#include "support/message_writes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ReadFile;
using testing::OneBlock;
using testing::ScratchDir;

// Runs writers against small bases on disk while a KeptBaseFiles object carries open files from
// one use to the next. LockMessageBaseAt takes the files out of it, AppendMessage writes through
// them, and Finish gives up the lock and puts them back. Between uses the tests rename, lock or
// extend the base behind the door's back, then read the result by path. An open descriptor follows
// the file and not its name, so kept files can't be used again until they are known to be what the
// path still names.
hostsim::SimBase BaseWith(std::int32_t first, int count, const std::string& prefix) {
  hostsim::SimBase b;
  for (int i = 0; i < count; ++i) {
    hostsim::SimMessage m;
    m.Number = first + i;
    m.To = "ALL";
    m.From = "SYSOP";
    m.Subject = prefix + std::to_string(i);
    m.Text = hostsim::QwkText({prefix});
    b.Messages.push_back(m);
  }
  return b;
}

// Reads the base afresh by its path, so it shows what is on disk under that name and not what the
// kept files see.
std::vector<std::string> Subjects(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& m : hostsim::ReadMessageBaseBack(path).Messages) out.push_back(m.Subject);
  return out;
}

// Gives false if the lock, the append or Finish fails, and the later steps are then not run.
// Finish has to be called for the files to go back into kept.
bool Append(platform::Clock& clock, const std::string& path, KeptBaseFiles& kept, const std::string& subject) {
  auto base = LockMessageBaseAt(clock, path, &kept);
  return base && AppendMessage(*base, OneBlock(subject)) && base->Finish();
}

// Another open of the file: an open-file-description lock of its own.
bool LockableElsewhere(const std::string& path) {
  platform::File other;
  if (!other.Open(path, platform::File::Mode::ReadWrite)) return false;
  // The lock belongs to this open of the file, so it conflicts with the door's lock even inside
  // one process. With locks owned by the process the probe would succeed every time and prove
  // nothing.
  const bool got = other.TryLockRegion(16, 6);
  if (got) other.UnlockRegion(16, 6);
  return got;
}

TEST(KeptBaseFiles, ABaseRenamedOverBetweenTwoLocksGetsTheLaterMessagesInTheNewFile) {
  struct Case {
    const char* name;
    bool message_file, index_file;  // which of the two are replaced
  };
  // Replacing one file at a time shows that the message file and the index are each compared with
  // their path; a check of only one would miss the other case.
  for (const Case c : {Case{"both", true, true}, Case{"message file", true, false}, Case{"index", false, true}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir / "MSGS", index = path + ".NDX";
    hostsim::WriteMessageBase(path, BaseWith(1, 2, "old"));
    platform::FakeClock clock;
    KeptBaseFiles kept;
    ASSERT_TRUE(Append(clock, path, kept, "first run"));
    // The message file and its index are kept together as one entry.
    ASSERT_EQ(kept.size(), 1u);

    // A packed base of its own, numbered further on, put in place by
    // rename while the door holds the old files open; links keep the old
    // files to look at.
    const std::string fresh = dir / "NEW";
    // Numbers 40 to 42 need three index records, and the old base also has three after its first
    // run. Header and index therefore still agree in length when only one of the two files is
    // replaced.
    hostsim::WriteMessageBase(fresh, BaseWith(40, 3, "new"));
    const std::string fresh_file = ReadFile(fresh), fresh_index = ReadFile(fresh + ".NDX");
    // Renaming over a path drops the old file's last name; this second hard link keeps it
    // readable, so a stray write through the kept files would be seen.
    ASSERT_EQ(link(path.c_str(), (dir / "OLD").c_str()), 0);
    ASSERT_EQ(link(index.c_str(), (dir / "OLD.NDX").c_str()), 0);
    const std::string old_file = ReadFile(path), old_index = ReadFile(index);
    if (c.message_file) {
      ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    }
    if (c.index_file) {
      ASSERT_EQ(std::rename((fresh + ".NDX").c_str(), index.c_str()), 0);
    }

    ASSERT_TRUE(Append(clock, path, kept, "second run"));
    const std::string file_now = ReadFile(path), index_now = ReadFile(index);
    if (c.message_file) {
      EXPECT_EQ(ReadFile(dir / "OLD"), old_file) << "the old message file took nothing more";
      // One message adds two blocks of 128 bytes, a header and a single text block.
      EXPECT_EQ(file_now.size(), fresh_file.size() + 256);
      // The first four bytes of the message file hold its highest number, here 42 + 1.
      EXPECT_EQ(hostsim::SimMbfValue(file_now.substr(0, 4)), 43) << "numbered after the new file's last";
      EXPECT_NE(file_now.find("second run"), std::string::npos);
    } else {
      EXPECT_EQ(file_now.size(), old_file.size() + 256);
    }
    if (c.index_file) {
      EXPECT_EQ(ReadFile(dir / "OLD.NDX"), old_index) << "the old index took nothing more";
      // The new index's own records must stay as they were, with the entry added behind them.
      EXPECT_EQ(index_now.substr(0, fresh_index.size()), fresh_index);
      EXPECT_GT(index_now.size(), fresh_index.size());
    } else {
      EXPECT_NE(index_now, old_index) << "the entry went into the index still in place";
    }
    // Only this case leaves a file and an index that belong together, so only here is the base
    // read back as a whole.
    if (c.message_file && c.index_file) {
      const auto back = hostsim::ReadMessageBaseBack(path);
      ASSERT_EQ(back.Messages.size(), 4u);
      EXPECT_EQ(back.Messages[3].Subject, "second run");
      EXPECT_EQ(back.Messages[3].Number, 43);
    }
    // Finding the kept files stale must not use up one of the one-second lock tries.
    EXPECT_EQ(clock.waited_ms(), 0);
  }
}

// A base holding one message, and the files kept between uses of it.
class KeptBaseOfOneMessage : public ::testing::Test {
 protected:
  KeptBaseOfOneMessage() { hostsim::WriteMessageBase(path, BaseWith(1, 1, "old")); }

  ScratchDir dir;
  // Built from dir, so it has to be declared after it.
  const std::string path = dir / "MSGS";
  platform::FakeClock clock;
  KeptBaseFiles kept;
};

TEST_F(KeptBaseOfOneMessage, TheLockIsTakenAndGivenUpAroundEachUse) {
  for (const char* subject : {"one", "two", "three"}) {
    SCOPED_TRACE(subject);
    auto base = LockMessageBaseAt(clock, path, &kept);
    ASSERT_TRUE(base);
    EXPECT_EQ(kept.size(), 0u) << "the files are the locked base's while it is locked";
    EXPECT_FALSE(LockableElsewhere(path));
    ASSERT_TRUE(AppendMessage(*base, OneBlock(subject)));
    // Finish alone releases the lock and returns the files: base is still in scope when the next
    // two lines look.
    ASSERT_TRUE(base->Finish());
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(LockableElsewhere(path)) << "kept open, but not locked";
  }
  EXPECT_EQ(Subjects(path), (std::vector<std::string>{"old0", "one", "two", "three"}));
}

// Messages another writer appended between two uses are counted, not overwritten.
TEST_F(KeptBaseOfOneMessage, AnotherWritersMessagesBetweenTwoUsesAreNumberedAfter) {
  ASSERT_TRUE(Append(clock, path, kept, "ours"));
  {
    auto other = LockMessageBaseAt(clock, path);  // nothing kept: opened by path
    ASSERT_TRUE(other);
    // No Finish here: the message is already in the base after the append, and the lock goes when
    // other leaves its scope.
    ASSERT_TRUE(AppendMessage(*other, OneBlock("theirs")));
  }
  // The kept files are still the right ones, but the counts are not: "ours" was 2 and "theirs"
  // took 3, so the header must be read again under the lock for this one to become 4.
  ASSERT_TRUE(Append(clock, path, kept, "ours again"));
  const auto back = hostsim::ReadMessageBaseBack(path);
  EXPECT_EQ(back.High, 4);
  EXPECT_EQ(back.IndexRecords, 4);
  EXPECT_EQ(Subjects(path), (std::vector<std::string>{"old0", "ours", "theirs", "ours again"}));
}

TEST_F(KeptBaseOfOneMessage, ABaseHeldElsewhereIsTriedSixTimesAndThenOpenedByItsPath) {
  ASSERT_TRUE(Append(clock, path, kept, "ours"));
  {
    platform::File holder;
    ASSERT_TRUE(holder.Open(path, platform::File::Mode::ReadWrite));
    ASSERT_TRUE(holder.TryLockRegion(16, 6));
    EXPECT_FALSE(LockMessageBaseAt(clock, path, &kept));
    // Six refusals at one second each, on the fake clock.
    EXPECT_EQ(clock.waited_ms(), 6000);
    EXPECT_EQ(kept.size(), 0u) << "given up, not kept";
  }
  ASSERT_TRUE(Append(clock, path, kept, "later"));
  // No further wait: the holder's file closed with its scope, so the reopened base is locked at
  // the first try.
  EXPECT_EQ(clock.waited_ms(), 6000);
  EXPECT_EQ(Subjects(path), (std::vector<std::string>{"old0", "ours", "later"}));
}

TEST_F(KeptBaseOfOneMessage, ABaseThatIsGoneIsNotWrittenThroughTheKeptFiles) {
  ASSERT_TRUE(Append(clock, path, kept, "ours"));
  const std::string before = ReadFile(path);
  // The kept descriptor still works and now leads to MOVED, so a writer that trusted it would add
  // to a file no longer at this path.
  ASSERT_EQ(std::rename(path.c_str(), (dir / "MOVED").c_str()), 0);
  EXPECT_FALSE(LockMessageBaseAt(clock, path, &kept));
  EXPECT_EQ(ReadFile(dir / "MOVED"), before);
  EXPECT_EQ(kept.size(), 0u);
}

}  // namespace
}  // namespace satchel
