// Test helper: opens the local console from the environment, draws a known
// screen, and writes every key it receives to a file, one code per line.
// Usage: satchel-console-probe KEY_FILE [SECONDS] [CALLER_FD]
// 'q' ends it; 's' hands the terminal over as for a child program (and
// writes a line there directly), 'r' takes it back.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_choice.h"
#include "platform/local_console.h"

using satchel::platform::kNoKey;
using satchel::platform::LocalConsole;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KEY_FILE [SECONDS] [CALLER_FD]\n", argv[0]);
    return 1;
  }
  FILE* keys = std::fopen(argv[1], "w");
  if (!keys) {
    std::perror(argv[1]);
    return 1;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  int caller_fd = argc > 3 ? std::atoi(argv[3]) : -1;

  std::unique_ptr<LocalConsole> console = satchel::platform::OpenConsoleFromEnvironment(caller_fd);
  if (console->headless()) {
    std::fputs("headless\n", keys);
    std::fclose(keys);
    return 3;
  }
  console->WriteAnsi("\x1B[2J\x1B[1;33mProbe text on the sysop screen\r\n");
  console->WriteAnsi("\x1B[0;36m\xC9\xCD\xCD\xBB box \xB0\xB1\xB2\r\n");
  console->screen().PutDirect(24, 2, "Probe status line", 0x70);
  console->screen().PutDirect(24, 76, ":", 0xF0);
  console->Refresh();
  std::fputs("ready\n", keys);
  std::fflush(keys);

  bool done = false;
  bool suspended = false;
  for (int passes = seconds * 10; passes > 0 && !done; --passes) {
    // A child reads the terminal itself, from the descriptor it is given.
    pollfd pfd{suspended ? console->TerminalDescriptor() : console->KeyboardDescriptor(), POLLIN, 0};
    poll(&pfd, 1, 100);
    if (suspended) {
      // The terminal belongs to the "child" now: the probe reads it itself.
      char c = 0;
      if ((pfd.revents & POLLIN) && read(pfd.fd, &c, 1) == 1 && c == 'r') {
        console->Resume();
        suspended = false;
        std::fputs("resumed\n", keys);
        std::fflush(keys);
      }
      continue;
    }
    for (int key = console->PollKey(); key != kNoKey && !suspended; key = console->PollKey()) {
      std::fprintf(keys, "%d\n", key);
      std::fflush(keys);
      if (key == 'q') done = true;
      if (key == 's') {
        console->Suspend();
        suspended = true;
        const char text[] = "\r\nplain child text\r\n";
        ssize_t ignored = write(console->TerminalDescriptor(), text, std::strlen(text));
        (void)ignored;
        std::fputs("suspended\n", keys);
        std::fflush(keys);
      }
    }
    console->Refresh();
  }
  console->Close();
  std::fclose(keys);
  return 0;
}
