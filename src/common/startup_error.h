// An orderly stop before the session could start.
#pragma once

#include <string>

namespace satchel {

// The message names the file or setting at fault. Status 1 for a missing or
// malformed file, 2 for a caller's line that cannot be used.
struct StartupError {
  std::string message;
  int status = 1;
};

}  // namespace satchel
