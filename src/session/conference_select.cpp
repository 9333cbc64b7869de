// The conference selection screen: two columns of 15 rows a page, toggles
// by number, select and deselect all, and the pointer of a conference just
// selected.
#include "session/conference_select.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "host/conference_table.h"
#include "session/prompts.h"
#include "session/read_line.h"
#include "session/status_lines.h"
#include "terminal/caller_keys.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// An entry is 5+2, 13+2 and 7+2 columns before its flag, 31 in all. The headings in kColumns are
// spaced to match, so a width changed here must be changed there too.
constexpr int kNumberWidth = 5;
constexpr std::size_t kNameWidth = 13;
constexpr int kPointerWidth = 7;
constexpr char kFieldGap[] = "  ";
// Both left flags are padded to 11 characters, which makes the left half 42 columns wide and
// starts the right entry at the same place whether it follows Yes or No.
constexpr char kLeftYes[] = "Yes        ";
constexpr char kLeftNo[] = "No         ";
constexpr int kAnswerLength = 4;
// Room for a sign and six digits, as in "-999999".
constexpr int kPointerAnswerLength = 7;

constexpr char kTitle[] = "              Conference Select Screen";
constexpr char kColumns[] =
    " Num   Conference     Last Rd  Flag        Num   Conference     Last Rd  Flag";
const std::string kRule(78, '-');

// Holds only the paging state; selections and pointers are changed directly in the session's host
// tables, so they take effect at once and leaving with Q undoes nothing.
class SelectScreen {
 public:
  explicit SelectScreen(Session& s) : s_(s) {}
  void Run();

 private:
  int Count() const { return static_cast<int>(s_.host.ScanList.size()); }
  void ShowPage();
  void ShowEntry(int conference, bool right, bool ends_line);
  std::string ShowPrompt();  // the answer
  void NextPage();
  void DeselectAll();
  void SelectAll();
  // True when the caller asked for the page again.
  bool Toggle(std::int32_t v);
  // Whether the answer is the number of a conference the caller may use.
  bool Selectable(const std::string& answer) const;
  void Refuse(const std::string& answer);
  bool ShowSelected(int conference);
  bool AskYes(TextColour colour, std::string_view question);
  void Rule();

  Session& s_;
  int page_ = 1;
  // An index into ScanList, not a conference number; the two differ as soon as the list has a gap.
  int start_ = 0;
  // How the page shown last ended, for Enter at the prompt.
  bool list_ended_ = false;
  int last_left_ = 0;
  bool last_had_right_ = false;
  // Set once an answer other than Enter has been dealt with. The next Enter then shows the same
  // page again, with its new flags, before paging goes on.
  bool answered_ = false;
};

std::string ConferenceName(const Session& s, int conference) {
  const ConferenceEntry* entry = ConferenceAt(s.host, conference);
  return entry != nullptr ? entry->ConfName : std::string();
}

// The message tables are indexed by conference number plus one. Zero stands both for a number
// outside the table and for a high mark of zero, and ShowSelected takes it as a reason to read the
// range.
std::int32_t HighOf(const Session& s, int conference) {
  const auto& high = s.host.ConfHighMsg;
  std::size_t element = static_cast<std::size_t>(conference) + 1;
  return element < high.size() ? high[element] : 0;
}

std::int32_t LowOf(const Session& s, int conference) {
  const auto& low = s.host.ConfLowMsg;
  std::size_t element = static_cast<std::size_t>(conference) + 1;
  return element < low.size() ? low[element] : 0;
}

void SelectScreen::Rule() { PrintLine(s_, TextColour::White, kRule); }

void SelectScreen::ShowEntry(int c, bool right, bool ends_line) {
  const bool selected = s_.host.ConfSelected[static_cast<std::size_t>(c)];
  PrintText(s_, TextColour::Red, PadLeft(std::to_string(c), kNumberWidth) + kFieldGap);
  PrintText(s_, TextColour::Yellow, PadField(ConferenceName(s_, c), kNameWidth) + kFieldGap);
  // ConfLastRead is offset by one, ConfSelected is not: conference 4 has its flag at index 4 and
  // its pointer at index 5.
  std::int32_t last_read = s_.host.ConfLastRead[static_cast<std::size_t>(c) + 1];
  PrintText(s_, TextColour::White, PadLeft(std::to_string(last_read), kPointerWidth) + kFieldGap);
  // Only a left entry needs the padded flag, to carry the line on to the right column.
  std::string flag = right ? (selected ? "Yes" : "No") : (selected ? kLeftYes : kLeftNo);
  if (ends_line) PrintLine(s_, TextColour::White, flag);
  else PrintText(s_, TextColour::White, flag);
}

void SelectScreen::ShowPage() {
  answered_ = false;
  list_ended_ = false;
  PrintLine(
      s_, TextColour::Cyan,
      std::string(kCrLf) + kCrLf + "Page" + PrintedNumber(page_) + " of" + PrintedNumber(PageCount(Count())) + kTitle);
  PrintLine(s_, TextColour::Yellow, kColumns);
  Rule();

  const auto& list = s_.host.ScanList;
  const int n = Count();
  if (start_ >= n) {
    // Nothing to list from here (an empty list): straight to the prompt.
    list_ended_ = true;
    return;
  }
  for (int i = start_, rows = 0; i < n; ++i) {
    // The right column runs one page height ahead of the left: with 15 rows, the row that starts
    // with index 0 also shows index 15. A left entry without a partner ends the line itself.
    const bool has_right = i + kRowsPerPage < n;
    ShowEntry(list[static_cast<std::size_t>(i)], false, !has_right);
    if (has_right) ShowEntry(list[static_cast<std::size_t>(i + kRowsPerPage)], true, true);
    last_left_ = i;
    last_had_right_ = has_right;
    ++rows;
    const bool aborted = CheckAbortKey(s_);
    // Tested before the end of the list, so a page whose left column is exactly full leaves
    // list_ended_ false even when nothing follows. NextPage catches that case by the page count.
    if (rows == kRowsPerPage || aborted) return;
    if (i == n - 1) {
      list_ended_ = true;
      Rule();
      return;
    }
  }
  list_ended_ = true;
}

std::string SelectScreen::ShowPrompt() {
  PrintLine(s_, TextColour::Cyan,
            std::string(kCrLf) + "'Yes' indicates a Conference is Selected.  'No' indicates otherwise");
  PrintLine(s_, TextColour::White, "Enter Conference # to Select/Unselect, (S)elect All,");
  PrintText(s_, "(D)eselect All, (Q)uit Config, (ENTER) = Next Screen? ");
  // Drops what is waiting on the caller's line, so that keys pressed during the listing are not
  // read as the answer. A local session has no line to purge.
  if (!s_.term.LocalMode) s_.link.PurgeInput();
  return ReadLine(s_, {.length = kAnswerLength, .upper_case = true}).text;
}

void SelectScreen::NextPage() {
  if (answered_) {
    ShowPage();
    return;
  }
  if (list_ended_) {
    page_ = 1;
    start_ = 0;
  } else {
    ++page_;
    // On a full page of 15 rows from index 0, the last left index is 14 and its partner is 29, so
    // the next page starts at 14 + 16 = 30.
    start_ = last_left_ + (last_had_right_ ? kRowsPerPage + 1 : 2);
    // Past the last page the display wraps to the first.
    if (page_ > PageCount(Count())) {
      Rule();
      page_ = 1;
      start_ = 0;
    }
  }
  ShowPage();
}

bool SelectScreen::AskYes(TextColour colour, std::string_view question) {
  PrintText(s_, colour, question);
  const Answer answer = ReadLine(s_, {.length = 1, .upper_case = true});
  // A session that ends during the question never counts as a yes.
  return !s_.run.SessionEnding && answer.text == "Y";
}

void SelectScreen::DeselectAll() {
  if (!AskYes(TextColour::Yellow, std::string(kCrLf) + "Deselect all Conferences? (Y/N)? ")) return;
  if (!AskYes(TextColour::Red, "Are you Sure? ")) return;
  // Runs over conference numbers, not over ScanList, so flags of conferences missing from the list
  // are cleared too. SelectAll sets only those on the list.
  const int count = std::min(s_.host.ConferenceCount, kMaxConferences);
  for (int c = 0; c < count; ++c) s_.host.ConfSelected[static_cast<std::size_t>(c)] = false;
}

void SelectScreen::SelectAll() {
  PrintLine(s_, std::string(kCrLf) + "All Conferences are being selected!:");
  for (int c : s_.host.ScanList) s_.host.ConfSelected[static_cast<std::size_t>(c)] = true;
}

bool SelectScreen::Toggle(std::int32_t v) {
  const auto& list = s_.host.ScanList;
  // The last list entry serves as the highest valid number. The range is tested first because v is
  // then used as an index; the registration test turns away numbers in the gaps.
  if (list.empty() || v < 0 || v > list.back() || !s_.host.ConfRegistered[static_cast<std::size_t>(v)])
    return false;
  bool& selected = s_.host.ConfSelected[static_cast<std::size_t>(v)];
  selected = !selected;
  // Only a conference just switched on leads to the pointer questions; switching one off returns
  // false straight away.
  return selected && ShowSelected(v);
}

bool SelectScreen::Selectable(const std::string& answer) const {
  // Needed because NumericValue gives 0 for a word without digits, which would otherwise pass as
  // conference 0. "12AB" still counts as 12.
  if (answer.empty() || !std::isdigit(static_cast<unsigned char>(answer[0]))) return false;
  const std::int32_t v = NumericValue(answer);
  const auto& list = s_.host.ScanList;
  return !list.empty() && v >= 0 && v <= list.back() && s_.host.ConfRegistered[static_cast<std::size_t>(v)];
}

// A word that names no conference the caller may use changes nothing and
// says so, with the numbers that would.
void SelectScreen::Refuse(const std::string& answer) {
  const auto& list = s_.host.ScanList;
  SetColour(s_, TextColour::Red);
  if (list.empty()) {
    PrintLine(s_, std::string(kCrLf) + "There are no conferences you may select.");
    return;
  }
  // The answer is not empty here: Run sends an empty one to NextPage.
  const bool number = std::isdigit(static_cast<unsigned char>(answer[0]));
  PrintLine(s_, std::string(kCrLf) + answer + (number ? " is not a conference you may use" : " is not a conference number") +
                    "; choose from " + std::to_string(list.front()) + " to " + std::to_string(list.back()) + ".");
}

bool SelectScreen::ShowSelected(int c) {
  const int element = c + 1;
  // The range is read only when no high mark is known yet, and before the figures below are
  // collected.
  if (HighOf(s_, c) == 0) ReadMessageRange(s_.host, element);
  // A reference into the host table, so the assignments below are the update itself.
  std::int32_t& last_read = s_.host.ConfLastRead[static_cast<std::size_t>(element)];

  PrintText(s_, TextColour::Yellow, std::string(kCrLf) + "Selected Conference: ");
  PrintLine(s_, TextColour::Green, PadField(ConferenceName(s_, c), confdata::kConfNameWidth));
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"High Message Number:", HighOf(s_, c)},
      {"Low Message Number :", LowOf(s_, c)},
      {"  Last Read Pointer:", last_read},
  };
  for (const auto& [label, value] : numbers) {
    PrintText(s_, TextColour::Yellow, label);
    PrintLine(s_, TextColour::Green, PrintedNumber(value));
  }

  PrintLine(s_, TextColour::White,
            std::string(kCrLf) + "Enter High Msg Read #, (R)edislay Conferences, -#### lowers Hi-Msg Pointer");
  PrintText(s_, TextColour::Green, s_.caller.FirstName + ", your choice (ENTER)=Quit? ");
  const std::string answer = ReadLine(s_, {.length = kPointerAnswerLength, .upper_case = true}).text;
  if (s_.run.SessionEnding) return false;

  const std::int32_t n = NumericValue(answer);
  if (n < 0) {
    // A negative answer is a step back: -50 turns 1200 into 1150, and 30 into 0. The sum is taken
    // in long long so that it cannot overflow.
    const long long sum = static_cast<long long>(last_read) + n;
    last_read = sum <= 0 ? 0 : static_cast<std::int32_t>(sum);
  }
  // The digit test keeps Enter and R, which also give 0, from resetting the pointer; a typed 0
  // does reset it. A number above the high mark is ignored.
  if (!answer.empty() && std::isdigit(static_cast<unsigned char>(answer[0])) && n >= 0 &&
      n <= HighOf(s_, c))
    last_read = n;
  return !answer.empty() && answer[0] == 'R';
}

void SelectScreen::Run() {
  ShowStatusLine(s_);
  PrintLine(s_, TextColour::Green, std::string(kCrLf) + "Scanning Conferences...");
  // Must come before the first ShowPage: the listing, the range tests and SelectAll all work from
  // ScanList.
  BuildScanList(s_.host, s_.caller.SecurityLevel);
  page_ = 1;
  start_ = 0;
  ShowPage();
  for (;;) {
    const std::string answer = ShowPrompt();
    // Checked before the answer is looked at, since an empty answer would otherwise be taken for
    // Enter.
    if (s_.run.SessionEnding) return;
    if (answer.empty()) {
      NextPage();
    } else if (answer == "Q") {
      return;
    } else if (answer == "D") {
      DeselectAll();
      answered_ = true;
    } else if (answer == "S") {
      SelectAll();
      answered_ = true;
    } else if (!Selectable(answer)) {
      Refuse(answer);
      answered_ = true;
    } else if (Toggle(NumericValue(answer))) {
      // The caller asked for the list with R; ShowPage also clears answered_, so the next Enter
      // moves on.
      ShowPage();
    } else {
      answered_ = true;
    }
    // The questions asked by DeselectAll and Toggle can see the session end as well.
    if (s_.run.SessionEnding) return;
  }
}

}  // namespace

// Reads an optional sign and the digits that follow, and stops at anything else: "12AB" gives 12,
// "-50" gives -50, "R" and an empty answer give 0. The value is capped at every digit, so a long
// number ends at 2147483647 and neither the multiplication nor the negation can overflow.
std::int32_t NumericValue(std::string_view answer) {
  std::size_t i = 0;
  bool negative = false;
  if (i < answer.size() && (answer[i] == '-' || answer[i] == '+')) negative = answer[i++] == '-';
  constexpr long long kLimit = std::numeric_limits<std::int32_t>::max();
  long long value = 0;
  for (; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i)
    value = std::min(kLimit, value * 10 + (answer[i] - '0'));
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Rounds up, and an empty list still counts as one page: at 30 entries a page, 30 conferences give
// 1 and 31 give 2.
int PageCount(int n) { return n <= 0 ? 1 : (n + kEntriesPerPage - 1) / kEntriesPerPage; }

void ConferenceSelectScreen(Session& s) { SelectScreen(s).Run(); }

}  // namespace satchel
