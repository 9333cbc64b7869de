// Test helper that ends the way a ZMODEM sender does: it reads one line from
// stdin, answers "got:LINE" and "OO" on stdout, waits for the output to
// drain and then flushes its stdin's terminal both ways.
#include <termios.h>
#include <unistd.h>

#include <string>

int main() {
  std::string line;
  char c = 0;
  while (::read(0, &c, 1) == 1 && c != '\n' && c != '\r') line += c;
  const std::string answer = "got:" + line + "OO";
  if (::write(1, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return 1;
  ::tcdrain(0);
  ::tcflush(0, TCIOFLUSH);
  return 0;
}
