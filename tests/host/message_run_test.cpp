// Runs of messages staged for one write: the same bytes as AppendAll, the
// refusals that leave a run as it was, and the numbers a run takes when it
// is stored.
#include <gtest/gtest.h>

#include <vector>

#include "host/mbf.h"
#include "host/message_base.h"
#include "support/fake_clock.h"
#include "support/file_bytes.h"
#include "support/message_writes.h"
#include "support/scratch_dir.h"

namespace satchel {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// Takes a number of blocks, not bytes, and needs at least one, since replace throws when it starts
// past the end of the string.
Bytes BaseFile(std::int32_t high, std::int32_t low, std::size_t blocks) {
  Bytes f(blocks * 128, 'x');
  f.replace(0, 4, LongToMbf(high));
  f.replace(4, 4, LongToMbf(low));
  f.replace(8, 4, LongToMbf(high - low + 1));
  f.replace(12, 4, Bytes(4, '\0'));
  return f;
}

NewMessage Message(int blocks, char fill, std::string subject) {
  NewMessage m;
  m.Status = '*';
  m.Reference = 7;
  m.BlockCount = blocks;
  m.Date = "12-22-26";
  m.Time = "13:45";
  m.To = "ANNE OTHER";
  m.From = "JOHN SAMPLE";
  m.Subject = std::move(subject);
  // The fill 'e' also sets the echo flag, so a list of messages can mix echoed and plain ones
  // without another argument.
  m.Echo = fill == 'e';
  m.Text = Bytes(static_cast<std::size_t>(blocks - 1) * 128, fill);
  return m;
}

class MessageRunTest : public ::testing::Test {
 protected:
  // The name is a parameter because these tests keep two bases side by side and compare them.
  std::string Base(const std::string& name, const Bytes& file, const Bytes& index) {
    dir.Write(name + ".NDX", index);
    return dir.Write(name, file);
  }
  ScratchDir dir;
  platform::FakeClock clock;
};

TEST_F(MessageRunTest, AStagedRunStoresWhatAppendAllStores) {
  const std::vector<NewMessage> messages = {Message(3, 'a', "First"), Message(1, 'b', "No text"),
                                            Message(2, 'e', "Echoed")};
  // Both bases start from the same bytes, so a difference at the end can come from the way of
  // writing alone.
  const Bytes file = BaseFile(8, 1, 9), index(8 * 4, '\0');
  const std::string by_append = Base("APPEND", file, index), by_run = Base("RUN", file, index);

  auto a = LockMessageBaseAt(clock, by_append);
  ASSERT_TRUE(a);
  ASSERT_TRUE(AppendMessages(*a, messages));
  ASSERT_TRUE(a->Finish());

  auto b = LockMessageBaseAt(clock, by_run);
  ASSERT_TRUE(b);
  MessageRun run;
  for (const NewMessage& m : messages) ASSERT_TRUE(b->Stage(run, FieldsOf(m)));
  EXPECT_EQ(run.Messages(), 3u);
  // 3 + 1 + 2 blocks: the header blocks count as well as the text.
  EXPECT_EQ(run.Size(), 6u * 128);
  EXPECT_EQ(ReadFile(by_run), file) << "nothing is written before the run is";
  ASSERT_TRUE(b->Write(run));
  // A stored run comes back empty and is used again below without a Clear.
  EXPECT_EQ(run.Messages(), 0u);
  EXPECT_EQ(b->counters().HighMessage, 11);
  EXPECT_EQ(b->counters().ActiveMessages, 11);
  // The file ended after block 9, so the run took blocks 10 to 15.
  EXPECT_EQ(b->NextBlock(), 16);
  // A second run on the same base follows the first.
  ASSERT_TRUE(b->Stage(run, FieldsOf(Message(2, 'c', "Later"))));
  ASSERT_TRUE(b->Write(run));
  ASSERT_TRUE(b->Finish());
  // The first lock on this base was finished, so the path can be locked again. One base is thus
  // written under two locks and the other under one, and the bytes must still agree.
  ASSERT_TRUE(a = LockMessageBaseAt(clock, by_append));
  ASSERT_TRUE(AppendMessage(*a, Message(2, 'c', "Later")));
  ASSERT_TRUE(a->Finish());

  // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
  EXPECT_TRUE(ReadFile(by_run) == ReadFile(by_append)) << "message files differ";
  EXPECT_TRUE(ReadFile(by_run + ".NDX") == ReadFile(by_append + ".NDX")) << "index files differ";
}

TEST_F(MessageRunTest, ARunWrittenWithTheFinishLeavesWhatWriteThenFinishLeave) {
  const std::vector<NewMessage> messages = {Message(3, 'a', "First"), Message(2, 'e', "Echoed")};
  const Bytes file = BaseFile(8, 1, 9), index(8 * 4, '\0');
  const std::string apart = Base("APART", file, index), together = Base("TOGETHER", file, index);

  auto a = LockMessageBaseAt(clock, apart);
  auto b = LockMessageBaseAt(clock, together);
  ASSERT_TRUE(a && b);
  // Each base needs its own run, because a run begun with Stage belongs to the base that staged
  // it.
  MessageRun run_a, run_b;
  for (const NewMessage& m : messages) {
    ASSERT_TRUE(a->Stage(run_a, FieldsOf(m)));
    ASSERT_TRUE(b->Stage(run_b, FieldsOf(m)));
  }
  ASSERT_TRUE(a->Write(run_a));
  ASSERT_TRUE(a->Finish());
  ASSERT_TRUE(b->WriteAndFinish(run_b));
  EXPECT_TRUE(b->finished());
  EXPECT_EQ(run_b.Messages(), 0u);
  EXPECT_TRUE(ReadFile(together) == ReadFile(apart)) << "message files differ";
  EXPECT_TRUE(ReadFile(together + ".NDX") == ReadFile(apart + ".NDX")) << "index files differ";
  // The base locked here is a temporary that gives its lock back at the end of the statement,
  // which lets d lock the same path below.
  EXPECT_TRUE(LockMessageBaseAt(clock, together)) << "the lock was given up";

  // A run the base cannot store is kept for the caller to report, and the
  // base is finished all the same.
  auto c = LockMessageBaseAt(clock, apart);
  auto d = LockMessageBaseAt(clock, together);
  ASSERT_TRUE(c && d);
  MessageRun foreign;
  // Staging on c ties the run to c, and that is why d cannot store it.
  ASSERT_TRUE(c->Stage(foreign, FieldsOf(Message(1, 'x', "For the other base"))));
  EXPECT_FALSE(d->WriteAndFinish(foreign));
  EXPECT_TRUE(d->finished());
  EXPECT_EQ(foreign.Messages(), 1u);
  EXPECT_TRUE(ReadFile(together) == ReadFile(apart)) << "nothing was stored";
}

TEST_F(MessageRunTest, ARefusedMessageLeavesTheRunAsItWas) {
  // High 32766, Low 1: one index position is left.
  const std::string path = Base("MSGS", BaseFile(32766, 1, 2), Bytes(32766 * 4, '\0'));
  auto base = LockMessageBaseAt(clock, path);
  ASSERT_TRUE(base);
  MessageRun run;
  NewMessage wrong_size = Message(2, 'a', "Short text");
  // Two blocks need 128 bytes of text and this leaves 127; a text one byte short is refused, not
  // padded.
  wrong_size.Text.pop_back();
  NewMessage no_blocks = Message(1, 'a', "Zero");
  no_blocks.BlockCount = 0;
  for (const NewMessage& m : {wrong_size, no_blocks}) EXPECT_FALSE(base->Stage(run, FieldsOf(m)));
  EXPECT_EQ(run.Messages(), 0u);

  ASSERT_TRUE(base->Stage(run, FieldsOf(Message(2, 'a', "Fits"))));
  // Staged messages count against the room before they are written: the first one has already
  // claimed record 32767.
  EXPECT_FALSE(base->Stage(run, FieldsOf(Message(1, 'b', "Full")))) << "the index is full";
  EXPECT_EQ(run.Messages(), 1u);
  EXPECT_EQ(run.Size(), 2u * 128);
  ASSERT_TRUE(base->Write(run));
  EXPECT_EQ(base->counters().HighMessage, 32767);
}

TEST_F(MessageRunTest, ARunIsNumberedWhenItIsStoredAfterWhatTheBaseTookMeanwhile) {
  const Bytes file = BaseFile(2, 1, 3), index(2 * 4, '\0');
  const std::string one = Base("ONE", file, index), two = Base("TWO", file, index);
  auto first = LockMessageBaseAt(clock, one);
  auto second = LockMessageBaseAt(clock, two);
  ASSERT_TRUE(first && second);

  MessageRun run;
  ASSERT_TRUE(first->Stage(run, FieldsOf(Message(1, 'a', "For one"))));
  // The two bases have the same contents, so the refusal comes from which base began the run and
  // not from its counters.
  EXPECT_FALSE(second->Stage(run, FieldsOf(Message(1, 'a', "For two")))) << "begun on another base";
  EXPECT_FALSE(second->Write(run));
  EXPECT_EQ(run.Messages(), 1u) << "a refused run is kept as it was";
  EXPECT_EQ(ReadFile(two), file);
  // Dropping the refused message gives an empty run, so the next Stage starts afresh.
  run.Clear();

  // Staged, then the base takes another message: the run follows it.
  ASSERT_TRUE(first->Stage(run, FieldsOf(Message(2, 'a', "Staged first"))));
  ASSERT_TRUE(AppendMessage(*first, Message(1, 'b', "In between")));
  ASSERT_TRUE(first->Write(run));
  EXPECT_EQ(first->counters().HighMessage, 4);
  EXPECT_EQ(first->NextBlock(), 7);
  // Finished before the reader opens the file, and so that the Stage after it meets a finished
  // base.
  first->Finish();
  EXPECT_FALSE(first->Stage(run, FieldsOf(Message(1, 'a', "After the finish"))));
  EXPECT_EQ(ReadFile(two), file);

  MessageBaseReader reader;
  ASSERT_TRUE(reader.Open(one));
  // Low is 1, so index record and message number are the same here.
  const auto between = reader.MessageAtBlock(reader.IndexBlock(3)),
             staged = reader.MessageAtBlock(reader.IndexBlock(4));
  ASSERT_TRUE(between && staged);
  EXPECT_EQ(between->Header.Subject, "In between");
  EXPECT_EQ(between->Header.Number, 3);
  EXPECT_EQ(staged->Header.Subject, "Staged first");
  EXPECT_EQ(staged->Header.Number, 4);
  EXPECT_EQ(staged->Block, 5);
}

TEST_F(MessageRunTest, ARunLaidOutOnItsOwnGoesWholeToTheBaseThatStoresItOrNotAtAll) {
  MessageRun run;
  NewMessage wrong_size = Message(2, 'a', "Short text");
  wrong_size.Text.pop_back();
  // Add has no base to ask, so it checks the message itself but not the room; that is left to the
  // base that stores the run.
  EXPECT_FALSE(run.Add(FieldsOf(wrong_size)));
  ASSERT_TRUE(run.Add(FieldsOf(Message(2, 'a', "One"))));
  ASSERT_TRUE(run.Add(FieldsOf(Message(1, 'b', "Two"))));
  EXPECT_EQ(run.Size(), 3u * 128);

  // One index position is left: two messages are refused together.
  const Bytes full = BaseFile(32766, 1, 2), full_index(32766 * 4, '\0');
  const std::string nearly_full = Base("FULL", full, full_index);
  auto base = LockMessageBaseAt(clock, nearly_full);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->Room(), 1u);
  // Room for one is not enough for two. The first message is not stored alone, and the run keeps
  // both.
  EXPECT_FALSE(base->Write(run));
  EXPECT_EQ(run.Messages(), 2u);
  base->Finish();
  // The message file is compared by size alone, because Finish rewrites the header block and
  // blanks the filler after the counters. The index must be the same byte for byte.
  EXPECT_EQ(ReadFile(nearly_full).size(), full.size());
  EXPECT_TRUE(ReadFile(nearly_full + ".NDX") == full_index);
  run.Clear();

  const std::string roomy = Base("ROOMY", BaseFile(2, 1, 3), Bytes(2 * 4, '\0'));
  auto other = LockMessageBaseAt(clock, roomy);
  ASSERT_TRUE(other);
  ASSERT_TRUE(run.Add(FieldsOf(Message(2, 'a', "One"))));
  ASSERT_TRUE(run.Add(FieldsOf(Message(1, 'b', "Two"))));
  // The run was laid out without a base, so any base with room may take it. High 2 and three
  // blocks make the messages 3 and 4: the first fills blocks 4 and 5, the second block 6.
  ASSERT_TRUE(other->WriteAndFinish(run));
  MessageBaseReader reader;
  ASSERT_TRUE(reader.Open(roomy));
  EXPECT_EQ(reader.Counters().HighMessage, 4);
  const auto two = reader.MessageAtBlock(reader.IndexBlock(4));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->Header.Number, 4);
  EXPECT_EQ(two->Block, 6);
}

}  // namespace
}  // namespace satchel
