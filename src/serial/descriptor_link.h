// A caller's line on open descriptors (a pty, a socket, a pipe pair or a
// tty): the base of the stdio, fd:N and device lines.
#pragma once

#include <termios.h>

#include <deque>
#include <string_view>

#include "serial/link.h"

namespace satchel::serial {

class DescriptorLink : public Link {
 public:
  // in and out may be the same descriptor. With owns set they are closed
  // when the line goes away.
  DescriptorLink(int in, int out, bool owns = false);
  ~DescriptorLink() override;
  DescriptorLink(const DescriptorLink&) = delete;
  DescriptorLink& operator=(const DescriptorLink&) = delete;

  bool Activate() override;
  void PurgeOutput() override;
  void PurgeInput() override;
  void SetFlowControl(bool rts_cts) override;
  void SetRate(long bps) override;
  void SetDtr(bool raised) override;
  // What the line last showed: gone after a write failed, or a read or a
  // look after a wait found a hang-up, an error or the end of the input.
  bool CarrierDetect() override;
  void WriteBlock(std::string_view bytes) override;
  void Flush() override;
  int Peek() override;
  int Receive() override;
  void Deinitialise() override;
  int ChildDescriptor() const override { return in_; }
  int ChildInput() const override { return in_; }
  int ChildOutput() const override { return out_; }
  int PollDescriptor() const override;

  // A write that cannot move a byte for this long counts as a dead line, so
  // a peer that stopped reading cannot hold the door forever.
  void set_write_stall_ms(int ms) { write_stall_ms_ = ms; }

 protected:
  bool activated() const { return activated_; }
  bool lost() const { return lost_; }
  void MarkLost();
  // The terminal the line's settings apply to, or -1 when it is none.
  int terminal() const { return terminal_; }
  bool modem_control() const { return modem_control_; }

 private:
  void FillInput();
  void DrainPending();
  void Disconnect();
  void RestoreTerminal();
  bool ReadOnce();  // false when nothing more can be read now

  int in_, out_;
  bool owns_;
  bool in_socket_ = false, out_socket_ = false;
  int terminal_ = -1;
  bool modem_control_ = false;
  bool activated_ = false;
  bool lost_ = false;
  bool saved_valid_ = false;
  termios saved_{};
  int write_stall_ms_ = 60000;
  std::deque<char> input_;
};

}  // namespace satchel::serial
