// The caller's line: exactly the FOSSIL driver operations the door uses.
// One class per kind of line (stdio, inherited descriptor, serial device);
// the tests have a fake of their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace satchel::serial {

class Link {
 public:
  virtual ~Link() = default;
  // 04h: true when the driver (the line) is present and usable.
  virtual bool Activate() = 0;
  virtual void PurgeOutput() = 0;                 // 09h
  virtual void PurgeInput() = 0;                  // 0Ah
  virtual void SetFlowControl(bool rts_cts) = 0;  // 0Fh
  virtual void SetRate(long bps) = 0;             // 00h, always 8N1
  virtual void SetDtr(bool raised) = 0;           // 06h
  virtual bool CarrierDetect() = 0;               // 03h, bit 7: one reading
  virtual void WriteBlock(std::string_view bytes) = 0;  // 19h
  virtual void Flush() = 0;                       // 08h: returns when sent
  virtual int Peek() = 0;                         // 0Ch: -1 when nothing waits
  virtual int Receive() = 0;                      // 02h: after a successful peek
  virtual void Deinitialise() = 0;                // 05h
  // Descriptor a transfer program gets as stdin and stdout; -1 when none.
  virtual int ChildDescriptor() const = 0;
  // The same, apart: a stdio line reads fd 0 and writes fd 1.
  virtual int ChildInput() const { return ChildDescriptor(); }
  virtual int ChildOutput() const { return ChildDescriptor(); }
  // Descriptor to poll for input while waiting; -1 when none.
  virtual int PollDescriptor() const = 0;
};

}  // namespace satchel::serial
