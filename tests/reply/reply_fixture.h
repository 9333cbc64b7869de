// A sample node session to import reply files into; the replies and what
// the bases must hold afterwards are built in tests/support.
#pragma once

#include <string>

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
  // The sysop's error log, in the door's directory the fixture sets.
  std::string ErrorLog() const { return ReadFile(Native(sample::kHomeDir) + "/SATCHEL.ERR"); }
  std::string Base(int conference) const { return Native(sample::kConferences[conference].MessagePath); }
  std::string UsersFile() const { return Native(sample::kUsersFile); }
  std::string UsersInfo() const { return Native(sample::kUsersInfoFile); }
  void WriteReplyFile(const std::string& bytes, const std::string& name = "SATDEMO.MSG") const {
    hostsim::WriteBytes(Work() + "/" + name, bytes);
  }
  std::string Screen() { return console.screen().Dump(); }
};

}  // namespace satchel::testing
