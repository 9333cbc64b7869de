// The conference selection screen on the fake line: pages, toggles, select
// and deselect all, and the pointer of a conference just selected.
#include "session/conference_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mkbbs/sim_message_base.h"
#include "support/scripted_answers.h"
#include "terminal/output.h"

namespace satchel {
namespace {

using testing::AnsweringFixture;
using testing::ScratchDir;

// Plays scripted answers to ConferenceSelectScreen and judges it by the text sent to the fake link
// and by the host tables it leaves behind. ScreenFixture fills those tables, a test adjusts them,
// and Run then feeds the answers; after that, Pages, Lines and Rows cut the sent text into
// showings, lines and list rows. Conference c sits at index c + 1 in the conference table and in
// the public, last-read, high and low arrays, but at index c in ConfSelected and ConfRegistered.
constexpr char kPrompt[] = "(D)eselect All, (Q)uit Config, (ENTER) = Next Screen? ";
constexpr char kPointerPrompt[] = "JOHN, your choice (ENTER)=Quit? ";
const std::string kRule(78, '-');

std::string Name(int c) { return "Conference " + std::to_string(c); }

// n conferences; the first `usable` of them public, the rest closed to the caller.
struct ScreenFixture : AnsweringFixture {
  // Leaving out usable, or passing a negative number, makes all n conferences public; 0 leaves
  // none that the caller may use.
  explicit ScreenFixture(int n, int usable = -1) {
    if (usable < 0) usable = n;
    HostState& h = s.host;
    h.ConferenceCount = n;
    // One entry more than there are conferences, because conference n - 1 is kept at index n.
    h.ConferenceTable.assign(static_cast<std::size_t>(n) + 1, {});
    // A high mark of 0 stands for a range not yet known, which the screen reads from the message
    // base when the conference is selected. Tests that select by number therefore set a mark or
    // write a base first.
    h.ConfHighMsg.assign(static_cast<std::size_t>(n) + 1, 0);
    h.ConfLowMsg.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int c = 0; c < n; ++c) {
      h.ConferenceTable[c + 1].ConfName = PadField(Name(c), 25);
      h.ConfPublic[c + 1] = c < usable ? 1 : 0;
      // Starting at 10 and rising by one gives each row its own pointer: conference 3 shows 13,
      // conference 30 shows 40.
      h.ConfLastRead[c + 1] = 10 + c;
    }
  }
  // The two checks together mean that the script fits exactly: the session must not end for want
  // of an answer, and no answer may be left when the screen returns.
  void Run(std::vector<std::string> answers) {
    Answers(std::move(answers));
    ConferenceSelectScreen(s);
    EXPECT_FALSE(s.run.SessionEnding) << "the script ran out: " << link.sent;
    EXPECT_TRUE(pending->empty());
  }
  // The text of each showing of page `page`, from its header to the prompt.
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    const std::string& t = link.sent;
    // Each header starts a piece that runs to the next prompt. Should no prompt follow, the piece
    // takes the rest of the text.
    for (std::size_t at = t.find("Page "); at != std::string::npos; at = t.find("Page ", at + 1)) {
      std::size_t end = t.find(kPrompt, at);
      out.push_back(t.substr(at, end - at));
    }
    return out;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  // What follows the last CR LF is kept even when empty, so the result has at least one line and
  // index 0 can be read.
  lines.push_back(text.substr(pos));
  return lines;
}

// Row lines of a page: after the header, the column titles and the rule,
// up to the blank line that opens the prompt.
std::vector<std::string> Rows(const std::string& page) {
  std::vector<std::string> lines = Lines(page);
  std::vector<std::string> rows;
  // The closing rule of a page that is not full counts as a row here: ten conferences give eleven
  // rows.
  for (std::size_t i = 3; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(lines[i]);
  return rows;
}

TEST(NumericValue, TakesTheLeadingNumberAndHoldsItTo32Bits) {
  struct Case {
    const char* answer;
    std::int32_t value;
  };
  // A sign counts only with a digit right after it, so "- 5" is 0. Numbers that are too large stop
  // at 2147483647 on either side of zero, so a negative result can be negated without overflow.
  const Case cases[] = {{"12", 12},        {"7AB", 7},      {"X", 0},        {"", 0},
                        {"-50", -50},      {"+3", 3},       {"- 5", 0},      {"0012", 12},
                        {"99999999999", 2147483647},        {"-99999999999", -2147483647}};
  for (const Case& c : cases) EXPECT_EQ(NumericValue(c.answer), c.value) << c.answer;
}

// A page holds 30 positions, so the 31st conference needs a second one. The first Enter brings
// page 2, the second goes round to page 1, and Q leaves: three showings in all.
TEST(ConferenceSelectScreen, ThirtyOneConferencesMakeTwoPages) {
  ScreenFixture f(31);
  f.s.host.ConfSelected[3] = true;
  f.s.host.ConfLastRead[19] = 1234567;  // conference 18
  f.Run({"\r", "\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 3u);

  // Page 1: positions 0-29 in 15 rows, i beside i + 15; no rule after a full page.
  EXPECT_EQ(Lines(pages[0])[0], "Page 1 of 2              Conference Select Screen");
  EXPECT_EQ(Lines(pages[0])[1],
            " Num   Conference     Last Rd  Flag        Num   Conference     Last Rd  Flag");
  EXPECT_EQ(Lines(pages[0])[2], kRule);
  std::vector<std::string> rows = Rows(pages[0]);
  ASSERT_EQ(rows.size(), 15u);
  // Position 3 has position 18 beside it. Its pointer of 1234567 fills the seven-character column
  // exactly.
  EXPECT_EQ(rows[3], "    3  Conference 3        13  Yes           18  Conference 18  1234567  No");
  EXPECT_EQ(rows[3].find("   18"), 42u);  // the left entry is 42 characters wide
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(rows[i].substr(0, 5), PadLeft(std::to_string(i), 5));
    EXPECT_EQ(rows[i].substr(42, 5), PadLeft(std::to_string(i + 15), 5));
  }

  // Page 2: position 30 alone, then the rule.
  EXPECT_EQ(Lines(pages[1])[0], "Page 2 of 2              Conference Select Screen");
  rows = Rows(pages[1]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "   30  Conference 30       40  No         ");
  EXPECT_EQ(rows[1], kRule);

  // After the end of the list Enter starts again at page 1.
  EXPECT_EQ(Lines(pages[2])[0], "Page 1 of 2              Conference Select Screen");
}

// Ten conferences do not reach position 15, so the right-hand half stays empty and each row is
// just the left entry of 42 characters.
TEST(ConferenceSelectScreen, TenConferencesMakeOnePageThatEnterShowsAgain) {
  ScreenFixture f(10);
  f.Run({"\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& page : pages) {
    EXPECT_EQ(Lines(page)[0], "Page 1 of 1              Conference Select Screen");
    std::vector<std::string> rows = Rows(page);
    ASSERT_EQ(rows.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rows[i].size(), 42u) << rows[i];
    EXPECT_EQ(rows[10], kRule);
  }
}

// 61 conferences split into 30, 30 and 1. Page 2 begins with 30 beside 45, page 3 holds only 60,
// and the third Enter returns to page 1.
TEST(ConferenceSelectScreen, SixtyOneConferencesWrapAfterTheLastFullPage) {
  ScreenFixture f(61);
  f.Run({"\r", "\r", "\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(Rows(pages[1])[0].substr(0, 5), "   30");
  EXPECT_EQ(Rows(pages[1])[0].substr(42, 5), "   45");
  EXPECT_EQ(Lines(pages[2])[0].substr(0, 11), "Page 3 of 3");
  EXPECT_EQ(Rows(pages[2])[0].substr(0, 5), "   60");
  EXPECT_EQ(Lines(pages[3])[0].substr(0, 11), "Page 1 of 3");
}

// The first row shows positions 0 and 15, and the key stops the page there. The next page goes on
// after the highest position shown, just as a full page ending at 29 is followed by 30. So it
// starts at 16, and its right-hand half would start at 31, beyond the list.
TEST(ConferenceSelectScreen, AnAbortKeyEndsThePageAndTheNextOneStartsSixteenOn) {
  ScreenFixture f(31);
  // Typed straight into the link before the run, so it is not one of the scripted answers to a
  // prompt.
  f.link.Type(" ");  // waiting when the first row has been shown
  f.Run({"\r", "\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(Rows(pages[0]).size(), 1u);
  // Page 2 starts at position 16 and ends after 15 rows with position 30.
  std::vector<std::string> rows = Rows(pages[1]);
  EXPECT_EQ(Lines(pages[1])[0].substr(0, 11), "Page 2 of 2");
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows.front().substr(0, 5), "   16");
  EXPECT_EQ(rows.back().substr(0, 5), "   30");
  // A page number beyond the last: the rule, then page 1.
  EXPECT_NE(f.link.sent.find(kRule + "\r\n\r\n\r\nPage 1 of 2"), std::string::npos);
}

// Conference 5 is switched off while page 2 is showing: a number is accepted whichever page it is
// listed on. Toggling does not redraw the page; the next Enter does, and it stays on page 2
// instead of moving on.
TEST(ConferenceSelectScreen, AnswersOnAPageMakeEnterShowThatPageAgain) {
  ScreenFixture f(31);
  f.s.host.ConfSelected[5] = true;
  f.s.host.ConfHighMsg[31] = 90;  // conference 30
  // Page 2, then 30 on (its pointer prompt answered with Enter) and 5 off.
  f.Run({"\r", "30\r", "\r", "5\r", "\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Lines(pages[2])[0], "Page 2 of 2              Conference Select Screen");
  EXPECT_EQ(Rows(pages[2])[0], "   30  Conference 30       40  Yes        ");
  EXPECT_TRUE(f.s.host.ConfSelected[30]);
  EXPECT_FALSE(f.s.host.ConfSelected[5]);
  EXPECT_EQ(f.Count(kPointerPrompt), 1);  // only the one just selected
}

// A letter has the numeric value 0, which is also a real conference number, so "X" must not toggle
// conference 0, whether that one is open or closed. Registration opens a conference that is not
// public.
TEST(ConferenceSelectScreen, OnlyUsableListedConferencesToggle) {
  struct Case {
    const char* name;
    int usable;          // conferences 0..usable-1 public, of 6
    bool registered_4;   // conference 4 registered in USERS.SYS
    std::string answer;
    int toggled;         // -1: nothing changes
  };
  const Case cases[] = {
      {"a listed number", 6, false, "2\r", 2},
      {"a letter is no conference", 6, false, "X\r", -1},
      {"a letter with conference 0 closed", 0, true, "X\r", -1},
      {"a conference closed to the caller", 3, false, "4\r", -1},
      {"a closed one that is registered", 3, true, "4\r", 4},
      {"above the highest listed", 3, false, "5\r", -1},
      {"negative", 6, false, "-1\r", -1},
      {"far too large", 6, false, "9999\r", -1},
  };
  for (const Case& c : cases) {
    ScreenFixture f(6, c.usable);
    f.s.host.ConfRegistered[4] = c.registered_4;
    // With a high mark already known, no message base is needed when a conference is selected.
    for (int k = 0; k < 6; ++k) f.s.host.ConfHighMsg[k + 1] = 50;
    std::vector<std::string> answers{c.answer};
    // Only an accepted number leads to the pointer prompt and uses up a second answer; after a
    // refusal the next answer goes to the conference prompt.
    if (c.toggled >= 0) answers.push_back("\r");  // the pointer prompt
    answers.push_back("Q\r");
    f.Run(answers);
    // Index 6 lies one past the last conference, 5, and must stay off as well.
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(f.s.host.ConfSelected[k], k == c.toggled) << c.name << ", conference " << k;
    EXPECT_EQ(f.Count(kPrompt), 2) << c.name;  // asked again, never redrawn
    EXPECT_EQ(f.Pages().size(), 1u) << c.name;
    // A word that changes nothing says so in one line.
    EXPECT_EQ(f.Count("; choose from "), c.toggled < 0 ? 1 : 0) << c.name;
  }
}

// The refusal names the word and the numbers the caller may use.
TEST(ConferenceSelectScreen, AWordThatIsNoUsableConferenceIsRefusedWithTheRange) {
  // The wording depends on the answer: a letter or a negative number is no conference number,
  // while 77 or a closed conference is one that may not be used. The range ends at the last usable
  // conference, so three usable ones give 0 to 2, and with none there is no range to offer.
  const struct {
    std::string answer;
    int usable;
    const char* line;
  } cases[] = {
      {"X\r", 6, "\r\nX is not a conference number; choose from 0 to 5.\r\n"},
      {"77\r", 6, "\r\n77 is not a conference you may use; choose from 0 to 5.\r\n"},
      {"4\r", 3, "\r\n4 is not a conference you may use; choose from 0 to 2.\r\n"},
      {"-1\r", 6, "\r\n-1 is not a conference number; choose from 0 to 5.\r\n"},
      {"5\r", 0, "\r\nThere are no conferences you may select.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScreenFixture f(6, c.usable);
    f.Run({c.answer, "Q\r"});
    EXPECT_EQ(f.Count(c.line), 1);
    for (int k = 0; k < 7; ++k) EXPECT_FALSE(f.s.host.ConfSelected[k]) << k;
  }
}

TEST(ConferenceSelectScreen, TheConferenceJustSelectedTakesAPointerUpToItsHigh) {
  struct Case {
    std::string answer;
    std::int32_t before, after;
    bool redraws;
  };
  // A plain number is taken up to the high mark of 500, and 600 leaves the pointer at 30. A
  // negative one is subtracted, -10 giving 20, and the result stops at 0 for -50. The long number
  // is first held to 2147483647 and then refused for being above 500. The low mark of 7 is no
  // limit, as the answer 0 shows.
  const Case cases[] = {
      {"250\r", 30, 250, false}, {"500\r", 30, 500, false}, {"600\r", 30, 30, false},
      {"0\r", 30, 0, false},     {"-50\r", 30, 0, false},   {"-10\r", 30, 20, false},
      {"-30\r", 30, 0, false},   {"\r", 30, 30, false},     {"R\r", 30, 30, true},
      {"ABC\r", 30, 30, false},  {"99999999999\r", 30, 30, false},
  };
  for (const Case& c : cases) {
    ScreenFixture f(3);
    f.s.host.ConfHighMsg[2] = 500;  // conference 1
    f.s.host.ConfLowMsg[2] = 7;
    f.s.host.ConfLastRead[2] = c.before;
    f.Run({"1\r", c.answer, "Q\r"});
    EXPECT_EQ(f.s.host.ConfLastRead[2], c.after) << c.answer;
    EXPECT_EQ(f.Pages().size(), c.redraws ? 2u : 1u) << c.answer;
    // The block is shown before the answer is taken, so it carries the old pointer even in the
    // cases that change it.
    const std::string shown =
        "Selected Conference: " + PadField("Conference 1", 25) +
        "\r\nHigh Message Number: 500\r\nLow Message Number : 7\r\n  Last Read Pointer: " +
        std::to_string(c.before) +
        "\r\n\r\nEnter High Msg Read #, (R)edislay Conferences, -#### lowers Hi-Msg Pointer\r\n" +
        kPointerPrompt;
    EXPECT_NE(f.link.sent.find("1 \r\n\r\n" + shown), std::string::npos) << c.answer;
  }
}

// The high mark starts at 0, so selecting conference 0 reads 5 to 80 from its base. The pointer of
// 120 is brought down to 80 before the prompt shows it, and the Enter that answers the prompt
// leaves it there.
TEST(ConferenceSelectScreen, AnUnknownRangeIsReadFromTheBaseFirst) {
  ScratchDir dir;
  std::string base = dir / "MAIN";
  hostsim::SimBase sim;
  sim.LowMessage = 5;
  sim.HighMessage = 80;
  hostsim::WriteMessageBase(base, sim);
  ScreenFixture f(2);
  f.s.host.ConferenceTable[1].ConfMessagePath = PadField(base, 40);
  f.s.host.ConfLastRead[1] = 120;  // beyond the base's end
  f.Run({"0\r", "\r", "Q\r"});
  EXPECT_EQ(f.s.host.ConfHighMsg[1], 80);
  EXPECT_EQ(f.s.host.ConfLowMsg[1], 5);
  EXPECT_EQ(f.s.host.ConfLastRead[1], 80);
  EXPECT_NE(f.link.sent.find("High Message Number: 80\r\nLow Message Number : 5\r\n  Last Read Pointer: 80"),
            std::string::npos);
}

// Selecting all leaves the closed conferences as they were, whereas deselecting all clears those
// too. It takes a Y to both questions: an N to either, or a bare Enter to the first, changes
// nothing.
TEST(ConferenceSelectScreen, SelectAllTakesTheListedDeselectAllNeedsTwoYes) {
  struct Case {
    std::vector<std::string> answers;
    bool listed_after, unlisted_after;
  };
  // Conferences 0-3 listed and off, 4-5 closed to the caller but selected.
  const Case cases[] = {
      {{"S\r"}, true, true},
      {{"D\r", "Y\r", "Y\r"}, false, false},
      {{"S\r", "D\r", "Y\r", "Y\r"}, false, false},
      {{"S\r", "D\r", "Y\r", "N\r"}, true, true},
      {{"S\r", "D\r", "N\r"}, true, true},
      {{"S\r", "D\r", "\r"}, true, true},
  };
  for (const Case& c : cases) {
    ScreenFixture f(6, 4);
    f.s.host.ConfSelected[4] = f.s.host.ConfSelected[5] = true;
    f.s.host.ConfSelected[6] = true;  // beyond the conferences: never touched
    std::vector<std::string> answers = c.answers;
    answers.push_back("\r");  // shows the page again, with the flags
    answers.push_back("Q\r");
    f.Run(answers);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.s.host.ConfSelected[k], c.listed_after) << k;
    for (int k = 4; k < 6; ++k) EXPECT_EQ(f.s.host.ConfSelected[k], c.unlisted_after) << k;
    EXPECT_TRUE(f.s.host.ConfSelected[6]);
    std::vector<std::string> pages = f.Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Lines(pages[1])[0].substr(0, 11), "Page 1 of 1");
    // The flag starts at offset 31 of the 42-character entry, and row 0 is conference 0, one of
    // the listed ones.
    EXPECT_EQ(Rows(pages[1])[0].substr(31), c.listed_after ? "Yes        " : "No         ");
  }
  ScreenFixture f(2);
  f.Run({"S\r", "Q\r"});
  EXPECT_NE(f.link.sent.find("S \r\n\r\nAll Conferences are being selected!:\r\n"), std::string::npos);
}

// The first showing and three Enters make four pages; the answer 0 is refused without a redraw.
// Even the closing rule is left out when there is nothing to list.
TEST(ConferenceSelectScreen, AnEmptyListReachesThePromptAndRedrawsOncePerEnter) {
  ScreenFixture f(4, 0);
  f.Run({"\r", "\r", "0\r", "\r", "Q\r"});
  std::vector<std::string> pages = f.Pages();
  ASSERT_EQ(pages.size(), 4u);
  for (const std::string& page : pages) {
    EXPECT_EQ(Lines(page)[0], "Page 1 of 1              Conference Select Screen");
    EXPECT_TRUE(Rows(page).empty()) << page;
  }
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(f.s.host.ConfSelected[k]);
}

// The pointer column is seven characters wide. Ten digits are not cut but push the flag three
// places to the right, so that row has 45 characters instead of 42.
TEST(ConferenceSelectScreen, NumbersWiderThanTheirColumnAreShownWhole) {
  ScreenFixture f(2);
  f.s.host.ConfLastRead[1] = 2000000000;
  f.s.host.ConfLastRead[2] = -5;
  f.Run({"Q\r"});
  std::vector<std::string> rows = Rows(f.Pages().at(0));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "    0  Conference 0   2000000000  No         ");
  EXPECT_EQ(rows[1], "    1  Conference 1        -5  No         ");
  EXPECT_EQ(rows[2], kRule);
}

// Sixteen conferences are the fewest that fill both halves of a row, with position 15 beside
// position 0. The row is looked for at the start of each of the upper 23 screen lines, so the test
// does not depend on where the page lands.
TEST(ConferenceSelectScreen, TheLocalScreenShowsTheRowsToo) {
  ScreenFixture f(16);
  f.s.host.ConfSelected[15] = true;
  f.Run({"Q\r"});
  bool found = false;
  for (int r = 1; r <= 23; ++r)
    found = found || f.Row(r).rfind("    0  Conference 0        10  No            15  Conference 15       25  Yes", 0) == 0;
  EXPECT_TRUE(found) << f.console.screen().Dump();
}

TEST(ConferenceSelectScreen, CarrierLossLeavesTheScreen) {
  // At the conference prompt, and at the pointer prompt of a conference just selected.
  for (bool at_pointer : {false, true}) {
    // The screen is called directly here, not through Run, because Run takes an ending session for
    // a failure.
    ScreenFixture f(3);
    // The mark is known, so no base is read, and the pointer of 10 must still be there at the end.
    f.s.host.ConfHighMsg[1] = 9;
    bool typed = false;
    // Runs at each look for a local key and acts once the awaited prompt is the last thing sent.
    // In the pointer case it first types 0 to get past the conference prompt; the typed flag keeps
    // a later look from typing it again before the screen has moved on. It never supplies a local
    // key itself.
    f.console.on_poll = [&] {
      const std::string& sent = f.link.sent;
      if (at_pointer && !typed && sent.ends_with(kPrompt)) {
        typed = true;
        f.link.Type("0\r");
      } else if (sent.ends_with(at_pointer ? kPointerPrompt : kPrompt)) {
        f.link.carrier = false;
      }
      return platform::kNoKey;
    };
    ConferenceSelectScreen(f.s);
    EXPECT_TRUE(f.s.run.SessionEnding);
    // One conference prompt in both cases: once the carrier is gone, the screen does not ask
    // again.
    EXPECT_EQ(f.Count(kPrompt), 1);
    EXPECT_EQ(f.s.host.ConfLastRead[1], 10);
  }
}

}  // namespace
}  // namespace satchel
