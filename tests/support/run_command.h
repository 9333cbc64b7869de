// A shell command's standard output and exit status, for tests that run the
// door's tools or outside programs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace satchel::testing {

// The command's output; its exit status goes to *status when asked for (-1
// when it did not exit, or could not be started).
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  if (status) *status = -1;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int raw = ::pclose(p);
  if (status && raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  return out;
}

}  // namespace satchel::testing
