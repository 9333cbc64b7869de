// Whether a descriptor is still quiet, known without a system call: a
// thread of its own waits for it in poll() and raises a flag when input, a
// hang-up or an error shows, as a serial driver's receive interrupt fills
// its buffer. The owner looks at the flag as often as it likes (the export
// asks for the abort key after every message, and every text sent checks
// the carrier) and reads the descriptor only when the flag is up.
#pragma once

#include <atomic>
#include <thread>

namespace satchel::platform {

class InputWatcher {
 public:
  InputWatcher();
  ~InputWatcher();
  InputWatcher(const InputWatcher&) = delete;
  InputWatcher& operator=(const InputWatcher&) = delete;

  // Watches fd for input, and hangup_fd (when not -1) for a hang-up or an
  // error only; both stay the owner's. Until the owner first finds nothing
  // there, the flag is up.
  void Watch(int fd, int hangup_fd = -1);
  // Ends the watch before a descriptor is closed or handed on. The flag
  // stays up, so every look reads the descriptor again.
  void Stop();

  // The flag is down: nothing has shown since the owner found nothing.
  bool Quiet() const { return state_.load(std::memory_order_acquire) == kArmed; }
  // The owner found nothing more to read: the flag comes down until
  // something shows (at once, when a hang-up already shows). It comes down
  // only here, so a key the owner has not yet read is never hidden.
  void FoundNothing();
  // For poll() in the door's waits: readable while the flag is up. It is
  // the watched descriptor itself when the watch cannot be kept.
  int Descriptor() const;

 private:
  // kUp and kRaising are the flag up; the thread waits for input only in
  // kArmed, and posts the signal only in kRaising.
  enum State : int { kUp, kArmed, kRaising, kStopping };

  void Run();
  bool Start();
  void ShowUp();

  int fd_ = -1;
  int hangup_fd_ = -1;
  int signal_fd_ = -1;  // readable while the flag is up
  int stop_fd_ = -1;    // wakes the thread out of its poll to end it
  std::thread thread_;
  std::atomic<int> state_{kUp};
  std::atomic<bool> failed_{false};  // no thread can wait: the flag stays up
};

}  // namespace satchel::platform
