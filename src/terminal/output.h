// The one output path: the local copy first, then the caller's copy.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "terminal/terminal.h"

namespace satchel {

inline constexpr char kCr[] = "\r";
inline constexpr char kLf[] = "\n";
inline constexpr char kCrLf[] = "\r\n";

// Both screens, the local copy first; PrintLine adds the line end.
void PrintText(Terminal& s, std::string_view text);
void PrintLine(Terminal& s, std::string_view text);
// The colour first, then the text.
void PrintText(Terminal& s, TextColour colour, std::string_view text);
void PrintLine(Terminal& s, TextColour colour, std::string_view text);
// A message that may be longer than a line, broken between words into
// lines of kLineWidth; CR LF pairs at its start stay in front of it.
void PrintWrappedLine(Terminal& s, std::string_view text);
// Caller only; a caller whose ANSI byte is 0 gets no escape sequence.
void SendText(Terminal& s, std::string_view text);
// The text without its escape sequences (ESC [ ... final, or ESC and one).
std::string WithoutEscapes(std::string_view text);
void WriteLocal(Terminal& s, std::string_view text);  // local screen only, in its colour
// Text a caller sent: on the local screen its control characters are drawn
// as symbols, never acted on; the caller gets it as it is.
void PrintShown(Terminal& s, std::string_view text);
void SendLine(Terminal& s, std::string_view text);    // caller only, + CR LF
void SetColour(Terminal& s, TextColour colour);
// What SetColour sends the caller for a colour: nothing with graphics off.
std::string_view ColourSequence(const Terminal& s, TextColour colour);
void ToggleGraphics(Terminal& s);
// Writes on the local screen through the console's ANSI path; returns the
// final cursor (row, column), 1-based, which the caller moves to.
std::pair<int, int> WriteLocalAnsi(Terminal& s, std::string_view text);
// Opens the caller log for appending (a path of "" opens none).
void OpenConsoleAndLog(Terminal& s, const std::string& caller_log_path);
// Appends text to the caller log (no line end); EndLogLine ends the line.
void WriteCallerLog(Terminal& s, std::string_view text);
void EndLogLine(Terminal& s);
void EraseBack(Terminal& s);    // EraseCount characters
void ErasePrompt(Terminal& s);  // EraseCount columns
std::string PadLeft(std::string_view number_text, int width);
// A number as the door prints it: a leading space when not negative.
std::string PrintedNumber(long long n);
// The local colour of a TextColour with graphics on (9..15).
int LocalColourNumber(TextColour colour);

}  // namespace satchel
