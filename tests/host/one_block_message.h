// A message of one text block for the message-base tests, its subject at
// the start of the text.
#pragma once

#include <string>

#include "host/message_base.h"
#include "support/file_bytes.h"
#include "support/message_writes.h"

namespace satchel::testing {

inline NewMessage OneBlock(const std::string& subject) {
  NewMessage m;
  m.BlockCount = 2;
  m.To = "ALL";
  m.From = "NODE";
  m.Subject = subject;
  m.Date = "12-22-26";
  m.Time = "10:00";
  m.Text = Bytes(128, ' ');
  m.Text.replace(0, subject.size(), subject);
  return m;
}

}  // namespace satchel::testing
