// Shared pieces of the packet tests: a scratch directory, a session on the
// fakes, and a writer of small host message bases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "host/mbf.h"
#include "host/message_base_format.h"
#include "mkbbs/sim_files.h"
#include "platform/clock.h"
#include "platform/local_console.h"
#include "session/session.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_link.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace satchel::testing {

namespace fs = std::filesystem;

struct TestMessage {
  char status = ' ';
  std::string to = "ALL";
  std::string from = "SUE SMITH";
  std::string subject = "Hello";
  std::int32_t reference = 0;
  std::string text = "Hello there.\xE3";
};

// Writes a message base the way the host lays it out: block 1 the base
// header, then header and text blocks per message, and the .NDX beside it.
class TestBase {
 public:
  explicit TestBase(fs::path path, std::int32_t low = 1) : path_(std::move(path)), low_(low) {
    file_ = std::string(msgbase::kBlock, ' ');
  }

  // Adds a message; returns its number.
  std::int32_t Add(const TestMessage& m) {
    namespace mb = msgbase;
    const std::int32_t number = low_ + static_cast<std::int32_t>(index_.size() / mb::kIndexRecord);
    const std::int32_t block = static_cast<std::int32_t>(file_.size() / mb::kBlock) + 1;
    std::string text = m.text;
    if (text.size() % mb::kBlock != 0) text.append(mb::kBlock - text.size() % mb::kBlock, ' ');
    Bytes header(mb::kBlock, ' ');
    header[mb::kStatus] = m.status;
    header.replace(mb::kNumber, 4, LongToMbf(number));
    header.replace(mb::kReference, 4, LongToMbf(m.reference));
    PutByte(header, mb::kBlockCount, static_cast<std::uint8_t>(text.size() / mb::kBlock + 1));
    PutField(header, mb::kDate, "03-15-26", mb::kDateWidth);
    PutField(header, mb::kTime, "14:30", mb::kTimeWidth);
    PutField(header, mb::kTo, m.to, mb::kNameWidth);
    PutField(header, mb::kFrom, m.from, mb::kNameWidth);
    PutField(header, mb::kSubject, m.subject, mb::kNameWidth);
    PutByte(header, mb::kActiveFlag, mb::kActive);
    file_ += header;
    file_ += text;
    index_ += LongToMbf(block);
    high_ = number;
    return number;
  }
  // An index entry with a raw value (0 or less: removed; past the end: broken).
  void AddEntry(std::int32_t block) {
    index_ += LongToMbf(block);
    high_ = low_ + static_cast<std::int32_t>(index_.size() / msgbase::kIndexRecord) - 1;
  }
  // Raw bytes after the messages (a header that lies, a torn last message).
  void AppendRaw(std::string_view bytes) { file_ += bytes; }
  std::int32_t NextBlock() const { return static_cast<std::int32_t>(file_.size() / msgbase::kBlock) + 1; }

  void Write() {
    file_.replace(msgbase::kHighMessage, 4, LongToMbf(high_));
    file_.replace(msgbase::kLowMessage, 4, LongToMbf(low_));
    hostsim::WriteBytes(path_, file_);
    hostsim::WriteBytes(path_.string() + ".NDX", index_);
  }
  const fs::path& path() const { return path_; }
  std::int32_t count() const { return static_cast<std::int32_t>(index_.size() / msgbase::kIndexRecord); }

 private:
  fs::path path_;
  std::int32_t low_;
  std::int32_t high_ = 0;
  Bytes file_;
  Bytes index_;
};

// A session on the fake clock, the fake line and the headless console,
// with a work directory of its own.
class PacketTest : public ::testing::Test {
 protected:
  PacketTest() : console_(std::make_unique<FakeConsole>()), s(clock, link, *console_) {
    work = root / "work";
    fs::create_directories(work);
    s.config.WorkDirectory = work.string();
    s.config.NodeDirectory = dir.path();
    s.run.HomeDirectory = dir.path();  // the error log's directory
    s.config.TaglineText = "The Test Board";
    s.caller.UserName = PadField("JOHN DOE", 25);
    s.run.MaxMessages = 3000;
  }

  // Conference c reads the base at path.
  void SetConference(int c, const fs::path& path, std::string name = "MAIN") {
    if (s.host.ConferenceTable.size() < static_cast<std::size_t>(c) + 2) {
      s.host.ConferenceTable.resize(static_cast<std::size_t>(c) + 2);
    }
    s.host.ConferenceTable[static_cast<std::size_t>(c) + 1] = {PadField(name, 25), path.string()};
  }

  ScratchDir dir{"satchel-packet"};
  fs::path root{dir.path()};
  fs::path work;
  platform::FakeClock clock;
  serial::FakeLink link;
  std::unique_ptr<FakeConsole> console_;
  Session s;
};

}  // namespace satchel::testing
