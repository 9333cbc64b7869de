// satchel-mkbbs DIR: writes a ready sample node under DIR (drive C) and
// prints how to start the door on it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "mkbbs/sample_node.h"

namespace {

constexpr char kUsage[] =
    "usage: satchel-mkbbs [--local] [--expert] [--first-visit] [--no-graphics]\n"
    "                     [--date YYYY-MM-DD] DIR\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "Writes a sample node for the Satchel door under DIR, which stands for\n"
             "drive C, and prints how to start the door on it.\n"
             "\n"
             "  --local            the caller is at the local console (no line is used)\n"
             "  --expert           the caller is in expert mode\n"
             "  --first-visit      the caller has never used the door\n"
             "  --no-graphics      the caller has no colour\n"
             "  --date YYYY-MM-DD  the day the node's dates count from (default today)\n"
             "  -h, --help         this text\n",
             stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  satchel::sample::SampleOptions options;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      return Help();
    } else if (a == "--local") {
      options.Local = true;
    } else if (a == "--expert") {
      options.Expert = true;
    } else if (a == "--first-visit") {
      options.FirstVisit = true;
    } else if (a == "--no-graphics") {
      options.Graphics = false;
    } else if (a == "--date" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d-%d-%d", &options.Year, &options.Month, &options.Day) != 3 ||
          options.Month < 1 || options.Month > 12 || options.Day < 1 || options.Day > 31) {
        std::fprintf(stderr, "satchel-mkbbs: bad date %s (want YYYY-MM-DD)\n", argv[i]);
        return 2;
      }
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "satchel-mkbbs: unknown option %s\n", a.c_str());
      return Usage();
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage();
    }
  }
  if (dir.empty()) return Usage();

  try {
    std::filesystem::create_directories(dir);
    std::string root = std::filesystem::canonical(dir).string();
    satchel::sample::WriteSampleNode(root, options);
    std::printf("SATCHEL_DRIVE_C=%s\n", root.c_str());
    // The door takes its menus from the directory it starts in. A local
    // session uses no line: the terminal is the sysop's console.
    std::printf("cd '%s/DOORS/SATCHEL' && SATCHEL_DRIVE_C='%s' %ssatchel '%s'\n", root.c_str(), root.c_str(),
                options.Local ? "SATCHEL_CONSOLE=/dev/tty SATCHEL_LINK=/dev/null " : "",
                satchel::sample::kConfigPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "satchel-mkbbs: %s\n", e.what());
    return 1;
  }
  return 0;
}
