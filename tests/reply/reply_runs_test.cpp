// The reply file read as the import's runs: one per conference in a row,
// pieces of a long run, replies not to be stored, and the stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/reply_runs.h"
#include "reply_fixture.h"

namespace satchel {
namespace {

using testing::Reply;
using testing::UploadFixture;
using Stop = ReplyRun::Stop;

Reply To(const std::string& conference, const std::string& to, std::vector<std::string> lines = {"Hi."}) {
  return testing::ReplyTo(conference, to, "Subject " + conference, std::move(lines));
}

// What a run holds that the import uses, for comparing.
struct Seen {
  Stop stop;
  int reply_number;
  long long conference;
  std::size_t messages, bytes;
  std::vector<std::string> addressees;
  std::vector<SkipReason> skipped;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << "{stop " << static_cast<int>(s.stop) << ", reply " << s.reply_number << ", conference " << s.conference
     << ", " << s.messages << " messages, " << s.bytes << " bytes, names";
  for (const std::string& name : s.addressees) os << " " << name;
  os << ", skipped";
  for (SkipReason why : s.skipped) os << " " << SkipReasonText(why);
  return os << "}";
}
Seen Of(const ReplyRun& r) {
  Seen seen{r.stop, r.reply_number, r.conference, r.run.Messages(), r.run.Size(), {}, {}};
  for (const ReplyRun::Addressee& a : r.addressees) seen.addressees.push_back(a.name);
  for (const ReplyRun::Skipped& k : r.skipped) seen.skipped.push_back(k.reason);
  return seen;
}
Seen RunOf(long long conference, std::size_t messages, std::size_t bytes, std::vector<std::string> names = {}) {
  return {Stop::None, 0, conference, messages, bytes, std::move(names), {}};
}
Seen SkippedOf(long long conference, std::vector<SkipReason> why) {
  return {Stop::None, 0, conference, 0, 0, {}, std::move(why)};
}
Seen StopOf(Stop stop, int reply_number) { return {stop, reply_number, -1, 0, 0, {}, {}}; }

// Every run up to the first stop, and one call after it.
template <class Read>
std::vector<Seen> ReadAll(Read read) {
  std::vector<Seen> seen;
  for (;;) {
    seen.push_back(Of(read()));
    if (seen.back().stop != Stop::None) break;
  }
  seen.push_back(Of(read()));
  return seen;
}

struct RunsTest : ::testing::Test {
  std::vector<Seen> FromSource(const std::vector<Reply>& replies) {
    f.WriteReplyFile(testing::ReplyFileBytes(replies));
    platform::File file;
    EXPECT_TRUE(file.Open(f.Work() + "/SATDEMO.MSG", platform::File::Mode::Read));
    ReplyRunSource source(file, ReplyRunRules(f.s));
    ReplyRun run;
    return ReadAll([&]() -> const ReplyRun& {
      source.Next(run);
      return run;
    });
  }
  UploadFixture f;
};

TEST_F(RunsTest, EachConferenceInARowIsOneRunAndOneTheCallerMayNotUseIsSkipped) {
  f.s.config.ReplyImportOption = true;
  const std::vector<Seen> seen =
      FromSource({To("1", "ANNE OTHER"), To("1", "BOB", {"One", "Two"}), To("3", "ANNE OTHER"), To("2", "MARY EXAMPLE"),
                  To("2", "ANNE OTHER"), To("0", "MARY EXAMPLE"), To("1", "MARY EXAMPLE"), To("1", "ANNE OTHER")});
  // A name is given once for each conference; the public Main Board is
  // usable though the caller has not joined it.
  const std::vector<Seen> want = {RunOf(1, 2, 4 * 128, {"ANNE OTHER"}),
                                  RunOf(3, 1, 2 * 128, {"ANNE OTHER"}),
                                  SkippedOf(2, {SkipReason::MayNotPost, SkipReason::MayNotPost}),
                                  RunOf(0, 1, 2 * 128, {"MARY EXAMPLE"}),
                                  RunOf(1, 2, 4 * 128, {"MARY EXAMPLE"}),
                                  StopOf(Stop::End, 0),
                                  StopOf(Stop::End, 0)};
  EXPECT_EQ(seen, want);
}

TEST_F(RunsTest, ALongRunComesInPieces) {
  // 40 replies of 64 blocks each: 8 KB apiece, 320 KB in all.
  const std::vector<std::string> lines(63, std::string(127, 'x'));
  std::vector<Reply> replies(40, To("3", "ALL", lines));
  replies.push_back(To("1", "ALL"));
  const std::vector<Seen> seen = FromSource(replies);
  ASSERT_EQ(seen.size(), 5u);
  const std::size_t piece = 32 * 64 * 128;  // the reply that reaches 256 KB ends the piece
  EXPECT_EQ(seen[0], RunOf(3, 32, piece));
  EXPECT_EQ(seen[1], RunOf(3, 8, 8 * 64 * 128));
  EXPECT_EQ(seen[2], RunOf(1, 1, 2 * 128));
  EXPECT_EQ(seen[3].stop, Stop::End);
}

TEST_F(RunsTest, WhatEndsTheImportComesAfterTheRunBeforeIt) {
  Reply short_count = To("1", "ALL");
  short_count.blocks = "0";
  Reply past_the_end = To("1", "ALL");
  past_the_end.blocks = "9";
  Reply long_past_the_end = To("1", "ALL");
  long_past_the_end.blocks = "300";
  const struct {
    const char* name;
    Reply bad;
  } cases[] = {
      {"block count 0", short_count},
      {"blocks past the end", past_the_end},
      {"too long and past the end", long_past_the_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Seen> seen = FromSource({To("3", "ALL"), To("3", "ALL"), c.bad, To("3", "ALL")});
    const std::vector<Seen> want = {RunOf(3, 2, 4 * 128), StopOf(Stop::DamagedReply, 3), StopOf(Stop::End, 0)};
    EXPECT_EQ(seen, want);
  }
}

// A reply that is not to be stored ends the run before it and is a run of
// its own; the replies after it are read on.
TEST_F(RunsTest, RepliesNotToBeStoredAreARunOfTheirOwnInTheirPlace) {
  // 255 text blocks of 127 characters and a line end each: 256 in all.
  const Reply too_long = To("3", "ALL", std::vector<std::string>(255, std::string(127, 'x')));
  const struct {
    const char* name;
    Reply skipped;
    long long conference;
    SkipReason why;
  } cases[] = {
      {"conference 4 of 4", To("4", "ALL"), 4, SkipReason::ConferenceUnavailable},
      {"conference -1", To("-1", "ALL"), -1, SkipReason::ConferenceUnavailable},
      {"a conference above the caller's level", To("2", "ALL"), 2, SkipReason::MayNotPost},
      {"256 blocks", too_long, 3, SkipReason::TooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Seen> seen = FromSource({To("3", "ALL"), To("3", "ALL"), c.skipped, To("3", "ALL")});
    const std::vector<Seen> want = {RunOf(3, 2, 4 * 128), SkippedOf(c.conference, {c.why}), RunOf(3, 1, 2 * 128),
                                    StopOf(Stop::End, 0), StopOf(Stop::End, 0)};
    EXPECT_EQ(seen, want);
  }
}

}  // namespace
}  // namespace satchel
