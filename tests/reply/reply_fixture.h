// A sample node session to import reply files into; the replies and what
// the bases must hold afterwards are built in tests/support.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "mkbbs/sample_node.h"
#include "mkbbs/sim_files.h"
#include "session/spine_fixture.h"
#include "support/reply_packet.h"
#include "support/stored_replies.h"

namespace satchel::testing {

// A node whose caller has started, with the paths the upload uses.
struct UploadFixture : NodeFixture {
  // The import's tables here are about what they hold: they do not pause
  // (a page length of 0), unless a test sets one.
  explicit UploadFixture(sample::SampleOptions options = {}) : NodeFixture(options) {
    Start();
    s.caller.PageLength = 0;
    // The reply fingerprints go to the sample's door directory, not
    // wherever the tests run.
    s.run.HomeDirectory = sample::kHomeDir;
  }

  std::string Work() const { return Native(sample::kWorkDir); }
  std::string Base(int conference) const { return Native(sample::kConferences[conference].MessagePath); }
  std::string UsersFile() const { return Native(sample::kUsersFile); }
  std::string UsersInfo() const { return Native(sample::kUsersInfoFile); }
  // The lines of the door's error log that contain `about`, each without
  // its date.
  std::string ErrorLog(std::string_view about) const {
    const std::string log = ReadFile(Native(std::string(sample::kHomeDir) + "\\SATCHEL.ERR"));
    std::string found;
    for (std::size_t from = 0, end; from < log.size(); from = end + 1) {
      end = std::min(log.find('\n', from), log.size() - 1);
      const std::string line = log.substr(from, end + 1 - from);
      if (line.find(about) != std::string::npos && line.size() > 19) found += line.substr(19);
    }
    return found;
  }
  void WriteReplyFile(const std::string& bytes, const std::string& name = "SATDEMO.MSG") const {
    hostsim::WriteBytes(Work() + "/" + name, bytes);
  }
  std::string Screen() { return console.screen().Dump(); }
};

}  // namespace satchel::testing
