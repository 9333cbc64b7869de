// make bench row 3 (Import 10,000 replies into 4 bases): the files of bases
// written again and again (an import's runs, one lock each), kept open from
// one lock to the next so that a run maps, opens and closes nothing. Only
// the descriptors are kept, never the lock. Before kept files are used
// again their paths must still name them (device and inode): a base
// replaced on disk meanwhile is opened afresh. Outlives the bases locked
// through it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace satchel {

class LockedMessageBase;
enum class LockFailure;

class KeptBaseFiles {
 public:
  std::size_t size() const { return kept_.size(); }

 private:
  friend class LockedMessageBase;
  friend std::unique_ptr<LockedMessageBase> LockMessageBaseAt(platform::Clock&, std::string_view, KeptBaseFiles*,
                                                              LockFailure*);
  // Which files a base's paths named when they were opened.
  struct Names {
    std::string path;                           // as given to LockMessageBaseAt
    std::string message_native, index_native;  // as mapped when opened
    platform::FileId message_id, index_id;
  };
  struct Kept {
    Names names;
    platform::File message, index;
  };
  // The files kept for path, taken out; nullopt when none are kept.
  std::optional<Kept> Take(std::string_view path);
  void Put(Kept kept);
  // Whether the paths still name the same files; then the sizes are
  // theirs, so that a lock looks at each file once.
  static bool StillNamed(const Names& names, long long& message_size, long long& index_size);

  std::vector<Kept> kept_;
};

}  // namespace satchel
