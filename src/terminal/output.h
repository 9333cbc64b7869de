// The one output path: the local copy first, then the caller's copy.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "session/session.h"

namespace satchel {

inline constexpr char kCr[] = "\r";
inline constexpr char kLf[] = "\n";
inline constexpr char kCrLf[] = "\r\n";

void PrintText(Session& s);  // WorkText, no line end
void PrintLine(Session& s);  // WorkText and a line end
// Shorthands: set WorkText, then print it.
void PrintText(Session& s, std::string_view text);
void PrintLine(Session& s, std::string_view text);
void SendText(Session& s, std::string_view text);  // caller only
void WriteLocal(Session& s, std::string_view text);  // local screen only, in its colour
void SendLine(Session& s, std::string_view text);  // caller only, + CR LF
void SetColour(Session& s, TextColour colour);
// What SetColour sends the caller for a colour: nothing with graphics off.
std::string_view ColourSequence(const Session& s, TextColour colour);
void ToggleGraphics(Session& s);
// Writes on the local screen through the console's ANSI path; returns the
// final cursor (row, column), 1-based, which the caller moves to.
std::pair<int, int> WriteLocalAnsi(Session& s, std::string_view text);
void ShowTimeLeft(Session& s);
void OpenConsoleAndLog(Session& s);
// Appends text to the caller log (no line end); EndLogLine ends the line.
void WriteCallerLog(Session& s, std::string_view text);
void EndLogLine(Session& s);
void EraseBack(Session& s);    // EraseCount characters
void ErasePrompt(Session& s);  // EraseCount columns
std::string PadLeft(std::string_view number_text, int width);
// A number as the door prints it: a leading space when not negative.
std::string PrintedNumber(long long n);
// The local colour of a TextColour with graphics on (9..15).
int LocalColourNumber(TextColour colour);

}  // namespace satchel
