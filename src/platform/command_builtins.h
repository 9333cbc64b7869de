// The interpreter's built-in commands: COPY, CD, drive changes, ECHO.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::platform {

// Where a built-in's output lines go (already resolved for redirection).
using OutputSink = std::function<void(std::string_view line)>;

// The built-in a command word names, if any: "COPY", "CD", "ECHO", "REM",
// or "DRIVE" for "X:". Case-insensitive; "CD\DIR" and "CD.." count as CD.
std::optional<std::string> BuiltinName(std::string_view word);

// Runs a built-in on the words after its name; 0 when it worked.
int RunBuiltin(const std::string& name, std::string_view word, const std::vector<std::string>& args,
               const OutputSink& out);

// COPY src [dst]: src may hold wildcards (several files go into a dst
// directory); dst a file or a directory, the current one when left out.
int CopyFiles(std::string_view src, std::string_view dst);

}  // namespace satchel::platform
