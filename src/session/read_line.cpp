// ReadLine: both keyboards, the editing rules, chat word-wrap, and the watch
// kept while waiting (inactivity timeout, carrier, time limit, function keys).
#include "session/read_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/text.h"
#include "serial/fossil.h"
#include "session/child_programs.h"
#include "session/session_clock.h"
#include "session/status_lines.h"
#include "terminal/output.h"

namespace satchel {

namespace {

// The same value as the marker CheckTimeLimit stores in TimeWarning; the two have to change
// together.
constexpr int kTwoMinuteMarker = 50;
constexpr int kSecondsPerDay = 86400;
constexpr int kPassWaitMs = 100;
// A tab adds five blanks: from at most 66 characters the line reaches 71, still under the default
// length of 72, so the tab itself does not set off the word-wrap.
constexpr int kChatTabLimit = 67;

constexpr char kBs = '\b';
constexpr char kTab = '\t';
constexpr char kEsc = '\x1B';
constexpr char kDel = '\x7F';
constexpr char kBel[] = "\a";

constexpr char kWarningText[] = "Kbd timeout in 40 secs!";
constexpr char kTimeoutText[] = "\r\nKeyboard timeout!  Call again...";
constexpr char kTimeoutLogLine[] = "      Keyboard Time Expired! Disconnect Completed!";

// Seconds until the deadline. The deadline is the second of the day plus the
// timeout and is not wrapped, so a prompt that spans midnight is brought back into
// range here instead of waiting a whole day.
int SecondsLeft(Session& s) {
  int left = s.time.KeyboardDeadline - SecondsNow(s);
  // For example, a prompt opened at second 86390 has deadline 86570; at second 10 of the next day
  // the difference is 86560, which becomes 160.
  if (left > kSecondsPerDay / 2) left -= kSecondsPerDay;
  if (left < -kSecondsPerDay / 2) left += kSecondsPerDay;
  return left;
}

void Echo(Session& s, std::string_view text) {
  WriteLocal(s, text);
  SendText(s, text);
}

// Reads one more character of a terminal's escape sequence; it may still be
// on its way when the first byte is seen.
void DropNextFromLine(Session& s) {
  // Waits one short pass at most, so an Esc pressed alone cannot hold up the loop.
  if (s.link.Peek() < 0) {
    std::array<int, 1> fds{s.link.PollDescriptor()};
    s.clock.WaitForInput(fds, kPassWaitMs);
  }
  if (s.link.Peek() >= 0) s.link.Receive();
}

// Finished makes Run call Finish on the answer; Return leaves at once and keeps the session fields
// as they are.
enum class Outcome { Continue, Finished, Return };

// What one poll produced. When backspace is set the text is ignored; local tells the sysop's keys
// from the caller's.
struct Piece {
  std::string text;
  bool local = false;
  bool backspace = false;
};

class LineReader {
 public:
  LineReader(Session& s, const Prompt& prompt) : s_(s), prompt_(prompt) {}
  // The answer; a line the session's end cut short comes back as read so far.
  Answer Run();

 private:
  void Finish();
  bool WarnIfDue();
  Outcome HandleExtendedKey(int key);
  bool TakeCallerPiece(Piece& piece);
  Outcome Classify(Piece& piece);
  Outcome Append(std::string piece);
  void Backspace();
  Outcome DeadlineCheck();

  Session& s_;
  const Prompt& prompt_;
  std::string text_;  // the answer so far
  int key_ = -1;      // code of its first character once finished, -1 when empty
  // No real deadline is negative, so -1 means not warned yet. A key that moves the deadline also
  // arms the warning again.
  std::int32_t warned_deadline_ = -1;
};

void LineReader::Finish() {
  if (prompt_.upper_case) text_ = UpperAscii(text_);
  key_ = text_.empty() ? -1 : static_cast<unsigned char>(text_[0]);
  if (!prompt_.quiet) {
    SendText(s_, std::string(" ") + kCrLf);
    platform::Screen& screen = s_.console.screen();
    if (!text_.empty() || s_.term.ChatMode) WriteLocal(s_, kCrLf);
    screen.MoveCursor(screen.row(), 1);
    screen.ShowCursor(false);
  }
}

// The warning comes once for each deadline: the clock is read many times a
// second, and a slow pass may step over the exact second.
bool LineReader::WarnIfDue() {
  // 40 of the 180 seconds, in the same proportion when a test shortens them.
  const int warning_seconds = s_.time.KeyboardTimeout * 40 / 180;
  int left = SecondsLeft(s_);
  if (left > warning_seconds || left <= 0 || warned_deadline_ == s_.time.KeyboardDeadline)
    return false;
  warned_deadline_ = s_.time.KeyboardDeadline;
  PrintText(s_, kWarningText);
  SendText(s_, kBel);
  s_.clock.WaitSeconds(2);
  if (s_.caller.PageBell) s_.console.Beep();
  s_.term.EraseCount = static_cast<int>(sizeof kWarningText - 1);
  EraseBack(s_);
  return true;
}

Outcome LineReader::HandleExtendedKey(int key) {
  switch (key) {
    case platform::kKeyF5:
      SysopShell(s_);
      break;
    case platform::kKeyF7:
      s_.run.EndSession(SessionEnd::Abnormal);
      break;
    case platform::kKeyF8:
      PrintLine(s_, "");
      s_.run.EndSession(SessionEnd::ReturnToBbs);
      break;
    case platform::kKeyF10:
      Chat(s_);
      break;
    default:
      return Outcome::Continue;
  }
  // The prompt gets an empty answer.
  text_.clear();
  key_ = 0;
  return Outcome::Return;
}

// True when something came from the caller's side.
bool LineReader::TakeCallerPiece(Piece& piece) {
  int first = s_.link.Peek();
  if (first < 0) return false;
  if (first == kEsc || first == 0) {
    s_.link.Receive();
    // An Esc takes two more bytes with it, as in Esc [ D, and a null takes one. The whole sequence
    // then counts as a single backspace.
    int more = first == kEsc ? 2 : 1;
    for (int i = 0; i < more; ++i) DropNextFromLine(s_);
    piece.backspace = true;
    return true;
  }
  while (s_.link.Peek() >= 0) {
    char c = static_cast<char>(s_.link.Receive());
    // Dropping the line feed makes a CR LF pair count as one Enter.
    if (c == '\n') continue;
    if (c == kBs) {
      piece.text.clear();
      piece.backspace = true;
      return true;
    }
    piece.text += c;
    // Whatever follows the Enter stays in the link for a later read.
    if (c == '\r') break;
  }
  return true;
}

void LineReader::Backspace() {
  std::string& text = text_;
  if (text.empty() || s_.console.screen().col() == 1) return;
  text.pop_back();
  s_.term.EraseCount = 1;
  EraseBack(s_);
}

Outcome LineReader::Classify(Piece& piece) {
  if (s_.term.ChatMode && s_.term.GraphicsMode) {
    TextColour colour = piece.local ? TextColour::White : TextColour::Green;
    if (s_.term.CurrentColour != s_.term.ColourSequences[static_cast<int>(colour)])
      SetColour(s_, colour);
  }
  if (piece.backspace) {
    Backspace();
    return Outcome::Continue;
  }
  const std::string& text = piece.text;
  if (!piece.local && text.find(kEsc) != std::string::npos) {
    Backspace();
    return Outcome::Continue;
  }
  if (text.size() > 3) return Append(text);
  if (text.empty()) return Outcome::Continue;

  s_.time.KeyboardDeadline = SecondsNow(s_) + s_.time.KeyboardTimeout;
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == kDel) {
    Backspace();
    return Outcome::Continue;
  }
  if (c >= '!' || (piece.local && c == kEsc)) return Append(text);
  switch (c) {
    case kBs:
      Backspace();
      return Outcome::Continue;
    case kTab:
      if (s_.term.ChatMode && text_.size() < kChatTabLimit) return Append("     ");
      return Outcome::Continue;
    case '\n':
      return prompt_.hot_key ? Append(text) : Outcome::Continue;
    case '\r':
      return prompt_.hot_key ? Append(text) : Outcome::Finished;
    case ' ':
      if (text_.empty() && !s_.term.ChatMode) return Outcome::Continue;
      return Append(text);
    default:
      return Outcome::Continue;
  }
}

Outcome LineReader::Append(std::string piece) {
  if (prompt_.upper_case) piece = UpperAscii(piece);
  text_ += piece;
  const auto limit = static_cast<std::size_t>(std::max(0, prompt_.length));

  if (s_.term.ChatMode && text_.size() >= limit) {
    std::size_t space = text_.rfind(' ');
    if (space == std::string::npos || space <= 1) {
      Echo(s_, piece);
      return Outcome::Finished;
    }
    // The line keeps what stands before the last space; the word after it
    // starts the next line. What is already on the screens beyond the space
    // is rubbed out, what is not yet there before it is shown.
    const std::size_t shown = text_.size() - piece.size();
    s_.input.TypeAhead = text_.substr(space + 1);
    if (space > shown) {
      Echo(s_, std::string_view(text_).substr(shown, space - shown));
    } else if (shown > space + 1) {
      s_.term.EraseCount = static_cast<int>(shown - space - 1);
      EraseBack(s_);
    }
    text_.resize(space);
    return Outcome::Finished;
  }
  if (s_.term.ChatMode && !prompt_.hot_key) {
    Echo(s_, piece);
    return Outcome::Continue;
  }
  if (text_.size() > limit) {
    std::size_t excess = text_.size() - limit;
    text_.resize(limit);
    SendText(s_, kBel);
    if (excess >= piece.size()) return Outcome::Continue;
    piece.resize(piece.size() - excess);
  }
  if (!prompt_.hot_key) {
    Echo(s_, piece);
    if (piece[0] == '\r') SendText(s_, kLf);
    return Outcome::Continue;
  }
  if (prompt_.valid_keys.find(text_) != std::string::npos) {
    if (!prompt_.quiet) Echo(s_, text_);
    return Outcome::Finished;
  }
  text_.clear();
  return Outcome::Continue;
}

Outcome LineReader::DeadlineCheck() {
  bool carrier = CarrierPresent(s_.link, s_.term.LocalMode);
  if (SecondsLeft(s_) > 0 && carrier) return Outcome::Continue;
  s_.run.SessionEnding = true;
  // Without a carrier nobody is there to read the timeout text, so the buffers are emptied and
  // nothing is logged here.
  if (!carrier) {
    s_.link.PurgeInput();
    s_.link.PurgeOutput();
    return Outcome::Return;
  }
  PrintLine(s_, kTimeoutText);
  WriteCallerLog(s_, kTimeoutLogLine);
  EndLogLine(s_);
  return Outcome::Return;
}

Answer LineReader::Run() {
  InputState& in = s_.input;
  bool skip_checks = false;
  for (;;) {
    UpdateStatusClock(s_);
    if (!skip_checks && !in.TypeAhead.empty()) {
      text_ = in.TypeAhead;
      in.TypeAhead.clear();
      if (text_[0] == '\r') {
        platform::Screen& screen = s_.console.screen();
        screen.MoveCursor(screen.row() - 1, 1);
        return {text_, '\r'};
      }
      skip_checks = true;
    }

    bool found = false;
    Outcome outcome = Outcome::Continue;
    bool warned = !skip_checks && WarnIfDue();
    if (!warned) {
      if (!skip_checks && s_.run.ChatState == 0 && !s_.term.LocalMode) {
        CheckTimeLimit(s_);
        if (s_.run.SessionEnding) {
          return {"\r", '\r'};
        }
      }
      skip_checks = false;

      Piece piece;
      const bool pending = s_.term.ChatMode && !in.ChatPending.empty();
      int key = pending ? platform::kNoKey : s_.console.PollKey();
      // Any key on the sysop's keyboard is activity, whether it does anything or not.
      if (key != platform::kNoKey) s_.time.KeyboardDeadline = SecondsNow(s_) + s_.time.KeyboardTimeout;
      if (pending) {
        found = true;
        piece.text.assign(1, in.ChatPending.front());
        in.ChatPending.erase(0, 1);
      } else if (key >= platform::kExtendedKey) {
        found = true;
        if (HandleExtendedKey(key) == Outcome::Return) return {text_, key_};
      } else if (key != platform::kNoKey) {
        found = true;
        piece.local = true;
        if (key == kBs) piece.backspace = true;
        else piece.text.assign(1, static_cast<char>(key));
      } else {
        found = TakeCallerPiece(piece);
        std::size_t cr = piece.text.find('\r');
        if (s_.term.ChatMode && piece.text.size() > 1) {
          // A paste in chat is wrapped like typing, a character at a time.
          in.ChatPending = piece.text.substr(1);
          piece.text.resize(1);
        } else if (cr != std::string::npos && cr > 0) {
          // A line sent whole: taken as it stands, without a length check.
          in.TypeAhead = piece.text.substr(cr + 1);
          std::string before = piece.text.substr(0, cr);
          text_ += before;
          PrintText(s_, before);
          Finish();
          return {text_, key_};
        }
      }

      if (s_.term.ChatMode && piece.local && piece.text.size() == 1 && piece.text[0] == kEsc) {
        s_.run.ChatState = 0;
        return {text_, key_};
      }
      if (found) outcome = Classify(piece);
      if (outcome == Outcome::Finished) {
        Finish();
        return {text_, key_};
      }
      // Chat echoes a piece and polls again at once.
      if (found && s_.term.ChatMode && !prompt_.hot_key) {
        skip_checks = true;
        continue;
      }
    }

    if (DeadlineCheck() == Outcome::Return) return {text_, key_};
    if (!found) {
      s_.console.Refresh();
      std::array<int, 2> fds{s_.link.PollDescriptor(), s_.console.KeyboardDescriptor()};
      s_.clock.WaitForInput(fds, kPassWaitMs);
    }
  }
}

}  // namespace

Answer ReadLine(Session& s, const Prompt& prompt) {
  if (s.run.SessionEnding) return {};
  s.time.KeyboardDeadline = SecondsNow(s) + s.time.KeyboardTimeout;
  s.console.screen().ShowCursor(true);
  if (s.time.TimeWarning != kTwoMinuteMarker) s.time.TimeWarning = 0;
  return LineReader(s, prompt).Run();
}

}  // namespace satchel
