// Test helper: opens the local console from the environment, draws a known
// screen, and writes every key it receives to a file, one code per line.
// Usage: satchel-console-probe KEY_FILE [SECONDS]; ends on 'q' or after SECONDS.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/local_console.h"

using satchel::platform::kNoKey;
using satchel::platform::LocalConsole;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KEY_FILE [SECONDS]\n", argv[0]);
    return 1;
  }
  FILE* keys = std::fopen(argv[1], "w");
  if (!keys) {
    std::perror(argv[1]);
    return 1;
  }
  int seconds = argc > 2 ? std::atoi(argv[2]) : 30;

  std::unique_ptr<LocalConsole> console = LocalConsole::OpenFromEnvironment(-1);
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

  for (int passes = seconds * 10; passes > 0; --passes) {
    pollfd pfd{console->KeyboardDescriptor(), POLLIN, 0};
    poll(&pfd, 1, 100);
    for (int key = console->PollKey(); key != kNoKey; key = console->PollKey()) {
      std::fprintf(keys, "%d\n", key);
      std::fflush(keys);
      if (key == 'q') passes = 0;
    }
    console->Refresh();
    if (passes == 0) break;
  }
  console->Close();
  std::fclose(keys);
  return 0;
}
