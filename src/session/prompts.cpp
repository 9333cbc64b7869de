// The page-break prompt and the Enter pause.
#include "session/prompts.h"

#include "session/read_line.h"
#include "terminal/output.h"

namespace satchel {

namespace {

constexpr char kMoreText[] = "More Y,n, (D)=Don't Stop? ";
constexpr char kPressEnterText[] = "Press (Enter) ";
constexpr std::uint8_t kBrightWhite = 0x0F;
constexpr int kShortestPage = 3;

}  // namespace

std::string MorePrompt(Session& s) {
  if (s.term.GraphicsMode) {
    // The prompt's red replaces CurrentColour, so the colour in use is kept here and put back
    // after the answer.
    s.term.SavedColour = s.term.CurrentColour;
    SetColour(s, TextColour::Red);
  }
  PrintText(s, kMoreText);
  // ReadLine raises the key to upper case before it looks it up in valid_keys, so y answers as Y;
  // other characters are dropped and the wait goes on. The sysop's F5 or F10 ends the read with an
  // empty text.
  const Answer answer = ReadLine(s, {.upper_case = true, .hot_key = true, .valid_keys = "YND\r", .quiet = true});
  if (s.run.SessionEnding) return answer.text;  // the ending text stays on the screens
  // sizeof counts the closing NUL, so 27 - 1 = 26 characters are rubbed out.
  s.term.EraseCount = static_cast<int>(sizeof kMoreText - 1);
  EraseBack(s);
  s.term.LineCount = 1;
  if (s.term.GraphicsMode) {
    s.term.CurrentColour = s.term.SavedColour;
    s.term.LocalColour = kBrightWhite;
    s.console.screen().SetAttr(kBrightWhite);
    s.console.WriteAnsi(s.term.CurrentColour);
    if (!s.term.LocalMode) SendText(s, s.term.CurrentColour);
  }
  return answer.text;
}

bool PagesPause(const Session& s) { return !s.term.NonStop && s.caller.PageLength >= kShortestPage; }

void PressEnter(Session& s) {
  s.term.SavedColour = s.term.CurrentColour;
  SetColour(s, TextColour::Red);
  const std::string prompt = std::string(kLf) + kPressEnterText;
  SendText(s, s.term.CurrentColour + prompt);
  WriteLocal(s, prompt);
  // Keys the caller sent before the prompt appeared must not answer it.
  if (!s.term.LocalMode) s.link.PurgeInput();
  ReadLine(s, {.hot_key = true, .valid_keys = kCr, .quiet = true});
  if (s.run.SessionEnding) return;  // the ending text stays on the screens
  // The leading line feed is not counted: 14 characters, the text alone.
  s.term.EraseCount = static_cast<int>(sizeof kPressEnterText - 1);
  if (s.term.GraphicsMode) {
    s.term.CurrentColour = s.term.SavedColour;
    s.term.LocalColour = kBrightWhite;
    s.console.screen().SetAttr(kBrightWhite);
    s.console.WriteAnsi("\x1B[1;37m");
    SendText(s, s.term.CurrentColour);
  }
  ErasePrompt(s);
}

}  // namespace satchel
