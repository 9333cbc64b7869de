// One import's table while it runs: whether it pauses at the caller's
// page length, whether the caller asked to see no more of it, and the
// replies it named as not stored, for the list after the total.
#pragma once

#include <string>
#include <vector>

namespace satchel {

// A reply the import did not store, as the list after the total names it.
struct NotStoredReply {
  long long conference = 0;
  std::string to, subject;  // trimmed
  std::string reason;       // the short form
};

struct ImportScreen {
  bool paging = false;  // the table pauses at the page length
  bool quiet = false;   // the caller answered N at a pause: no more of the table
  std::vector<NotStoredReply> not_stored;
};

}  // namespace satchel
