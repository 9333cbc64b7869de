// A caller on a pseudo-terminal for end-to-end tests. The program under
// test gets the pty slave as stdin, stdout and stderr (raw, so bytes pass
// unchanged); the test types on the master side, reads what the program
// sent, and can lend the master to a transfer program (rz, sz) as the
// caller's end of the modem. Every wait has a deadline, and the program is
// killed and reaped when the caller goes away, so a test never hangs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace satchel::test {

class PtyCaller {
 public:
  using Ms = std::chrono::milliseconds;
  static constexpr Ms kDefaultTimeout{10000};

  // Opens the pty pair; ok() tells whether that worked.
  PtyCaller();
  ~PtyCaller();
  PtyCaller(const PtyCaller&) = delete;
  PtyCaller& operator=(const PtyCaller&) = delete;

  bool ok() const { return master_ >= 0; }
  int master_fd() const { return master_; }
  // The slave as this process holds it: for tests that put a line on the
  // pty without starting a program. -1 once a program was started.
  int slave_fd() const { return slave_; }
  const std::string& slave_path() const { return slave_path_; }

  // Starts argv[0] (looked up on PATH unless it holds a slash) in cwd (empty:
  // this directory) with the environment plus `env` entries "NAME=value",
  // which replace variables of the same name. False when it cannot start.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& cwd = "");
  pid_t pid() const { return pid_; }

  // Types bytes, reading the program's output meanwhile. False when the
  // line is gone or the bytes could not be written in time.
  bool Send(std::string_view bytes);
  // One write for each byte, with a pause between them, for typing tests.
  bool SendSlowly(std::string_view bytes, Ms gap = Ms(5));

  // Waits until `text` appears in the output after the end of the previous
  // match and moves past it. False on timeout or when the program has gone
  // without sending it.
  bool Expect(std::string_view text, Ms timeout = kDefaultTimeout);
  // Reads whatever arrives within `duration`.
  void ReadFor(Ms duration);
  // Answers a prompt that purges the line once it is drawn (the door's
  // "Press (Enter) "): Enter once the program waits for it, then `next`.
  bool AnswerEnter(std::string_view next, Ms timeout = kDefaultTimeout);
  // Waits until the program sits waiting for input, reading its output
  // meanwhile. A prompt that purges the line does so before it waits, so
  // keys typed after this answer it. Where the kernel does not show what the
  // program is doing, or does not show it waiting within `timeout`, it waits
  // a fixed 300 ms instead. False when the line is gone.
  bool WaitUntilWaiting(Ms timeout = Ms(2000));
  // Everything read since the start or the last TakeOutput().
  const std::string& output() const { return output_; }
  // Returns the output so far and starts afresh (Expect's mark too).
  std::string TakeOutput();

  // The caller hangs up: the master is closed.
  void HangUp();
  bool hung_up() const { return master_ < 0; }

  // Waits for the program to end, reading its output meanwhile. Returns its
  // exit status (128 + signal when killed by one), or -1 when it did not end
  // in time; it is then killed.
  int WaitExit(Ms timeout = kDefaultTimeout);

  // Runs a program on the caller's side (e.g. `rz -q -y` or `sz -q FILE`)
  // with its stdin and stdout relayed to the master, and waits for it;
  // nothing else reads the master meanwhile, and what the line sent that
  // the program never read is kept as output. Returns its exit status, or
  // -1 when it could not start or did not end in time (it is then killed).
  int RunOnCallerSide(const std::vector<std::string>& argv, const std::string& cwd,
                      Ms timeout = Ms(60000));

 private:
  // Reads once with a wait of at most `wait`; false when nothing can come.
  bool Pump(Ms wait);

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  pid_t pid_ = -1;
  int exit_status_ = -1;
  bool eof_ = false;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace satchel::test
