// The replies of a reply file as the runs the import stores: the replies to
// one conference in a row, laid out for its base and with their table lines,
// in pieces of about 256 KB; or the replies in a row that no base is to be
// asked to take, with why.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/control_message.h"
#include "formats/headers_dat.h"
#include "formats/reply_fingerprints.h"
#include "host/host_state.h"
#include "host/message_base.h"
#include "platform/files.h"
#include "reply/import_table.h"
#include "formats/reply_file.h"
#include "reply/skipped_reply.h"

namespace satchel {

struct Session;

// Bytes of replies gathered before they are written to the base in one piece.
inline constexpr std::size_t kReplyPieceBytes = 256 * 1024;

// Whether the import lets the caller post in or change conference c, one
// of this BBS's: the one rule for replies and the caller's commands alike.
bool ImportMayUse(const Session& s, long long conference);

struct ReplyRun {
  // What ends the import instead of a run.
  enum class Stop { None, End, DamagedReply };
  Stop stop = Stop::None;
  int reply_number = 0;  // of a damaged reply, counted from 1
  long long conference = -1;
  // Replies to store, laid out for the base; a run holds these or skipped
  // ones, never both, so that every line comes in the file's order.
  MessageRun run;
  ImportTable table;
  // Each stored reply's fingerprint, in the run's order, when they are kept.
  std::vector<ReplyFingerprint> fingerprints;
  // Replies that no base is asked to take, with their To fields.
  struct Skipped {
    SkipReason reason;
    std::string to, subject;
  };
  std::vector<Skipped> skipped;
  // Names to mark, when the door marks mail, with the message of the run
  // they come from: each only in the first run that has it for the
  // conference, since a base that does not store a run stores nothing more
  // in this import.
  struct Addressee {
    std::size_t message;
    std::string name;
  };
  std::vector<Addressee> addressees;
  // A control message, a run of its own: a command, never stored.
  struct Control {
    ControlCommand command;
    std::string to, conference_field;
  };
  std::optional<Control> control;
  void Clear();
};

// What the reader needs of the session, taken once for the whole file.
struct ReplyRunRules {
  explicit ReplyRunRules(const Session& s);
  int conference_count = 0;
  std::array<bool, kConfSlots> usable{};  // the conferences the caller may post in
  std::vector<std::string> names;  // by conference, as the table shows them
  std::string from;  // the caller's name: every reply is stored as theirs
  bool mark_mail = false;
  bool fingerprints = false;
  // HEADERS.DAT's fields by header offset, when the packet has the file.
  std::map<long long, HeadersDatFields> long_fields;
};

// Reads the runs one after another, from the reply file's second block;
// the file must outlive it.
class ReplyRunSource {
 public:
  ReplyRunSource(const platform::File& file, ReplyRunRules rules);
  ReplyRunSource(const ReplyRunSource&) = delete;
  ReplyRunSource& operator=(const ReplyRunSource&) = delete;
  // The next run into out, whose buffers are reused; after a stop, End.
  void Next(ReplyRun& out);

 private:
  // Reads the next header unless one is waiting; the stop it causes, if any.
  ReplyRun::Stop ReadHeader();
  // Why the waiting header's reply is not to be stored, if it is not.
  std::optional<SkipReason> SkipOf() const;
  // The waiting header's control message into out, and past it.
  void TakeControl(ReplyRun& out);
  // The header with its To and Subject from the extended lines at the top
  // of its text or from HEADERS.DAT, where they carry the header's fields
  // whole; text becomes what is stored. Both live until the next call.
  ReplyHeaderFields WithLongFields(ReplyHeaderFields header, std::string_view& text);

  ReplyRunRules rules_;
  ReplyFileReader replies_;
  std::string long_to_, long_subject_, text_;
  // A header read but not yet taken: it began the next run, or stops.
  bool waiting_ = false;
  ReplyRun::Stop stop_ = ReplyRun::Stop::None;
  std::map<long long, std::set<std::string, std::less<>>> named_;  // names given to mark, by conference
};

}  // namespace satchel
