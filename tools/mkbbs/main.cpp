// satchel-mkbbs DIR: writes a ready sample node under DIR (drive C) and
// prints how to start the door on it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "mkbbs/sample_node.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: satchel-mkbbs [--local] [--expert] [--first-visit] [--no-graphics]\n"
               "                     [--date YYYY-MM-DD] DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  satchel::sample::SampleOptions options;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--local") {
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
    // The door takes its menus from the directory it starts in.
    std::printf("cd '%s/DOORS/SATCHEL' && SATCHEL_DRIVE_C='%s' satchel '%s'\n", root.c_str(), root.c_str(),
                satchel::sample::kConfigPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "satchel-mkbbs: %s\n", e.what());
    return 1;
  }
  return 0;
}
