// satchel-mkbbs DIR: writes a ready sample node under DIR (drive C) and
// prints how to start the door on it; --caller writes the caller's files
// for the next call, --add-conference adds a conference to the node.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "mkbbs/sample_node.h"

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: satchel-mkbbs [--local] [--expert] [--first-visit] [--no-graphics]\n"
    "                     [--date YYYY-MM-DD] [--force] DIR\n"
    "       satchel-mkbbs --caller [--local] [--expert] [--first-visit] [--no-graphics] DIR\n"
    "       satchel-mkbbs --add-conference DIR NAME\n";

// Status 2 is for a command refused before anything is written, such as a bad date or a directory
// that is not empty. Fail gives 1 by default for the rest.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "Writes a sample node for the Satchel door under DIR, which stands for\n"
             "drive C, and prints how to start the door on it. DIR must be empty or\n"
             "missing, unless --force is given.\n"
             "\n"
             "  --local            the caller is at the local console (no line is used)\n"
             "  --expert           the caller is in expert mode\n"
             "  --first-visit      the caller has never used the door\n"
             "  --no-graphics      the caller has no colour\n"
             "  --date YYYY-MM-DD  the day the node's dates count from (default today)\n"
             "  --force            write the sample over what DIR holds\n"
             "  --caller           write only PCBOARD.SYS and USERS.SYS for the next\n"
             "                     call, logged on now; USERS.SYS keeps what the door\n"
             "                     wrote back into it\n"
             "  --add-conference   add conference NAME with an empty message base\n"
             "  -h, --help         this text\n",
             stdout);
  return 0;
}

int Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "satchel-mkbbs: %s\n", message.c_str());
  return status;
}

// The node the other modes work on: one that satchel-mkbbs wrote.
bool IsSampleNode(const std::string& dir) {
  // With the error code overload, a path that is missing or cannot be looked at counts as no
  // sample node instead of throwing. Only the node directory is looked for, so the files in it may
  // still turn out missing later.
  std::error_code ec;
  return fs::is_directory(satchel::sample::SamplePath(dir, satchel::sample::kNodeDir), ec);
}

}  // namespace

int main(int argc, char** argv) {
  satchel::sample::SampleOptions options;
  // SampleOptions starts with a fixed logon minute of 600, which is 10:00. The clock's minute
  // replaces it, so that the caller is logged on now.
  options.LogonMinute = satchel::sample::MinuteNow();
  enum class Mode { Node, Caller, AddConference } mode = Mode::Node;
  bool force = false;
  std::vector<std::string> words;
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
    } else if (a == "--force") {
      force = true;
    } else if (a == "--caller" && mode == Mode::Node) {
      // A mode option is taken only while the mode is still Node. A second one, even the same
      // again, fails that test and ends in the branch for unknown options.
      mode = Mode::Caller;
    } else if (a == "--add-conference" && mode == Mode::Node) {
      mode = Mode::AddConference;
    } else if (a == "--date" && i + 1 < argc) {
      // The increment takes the value out of the loop's way, so it is not read again as DIR. When
      // --date is the last argument there is no value to read; the argc test fails and the option
      // is reported as unknown.
      if (std::sscanf(argv[++i], "%d-%d-%d", &options.Year, &options.Month, &options.Day) != 3 ||
          options.Month < 1 || options.Month > 12 || options.Day < 1 || options.Day > 31)
        return Fail(std::string("bad date ") + argv[i] + " (want YYYY-MM-DD)", 2);
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "satchel-mkbbs: unknown option %s\n", a.c_str());
      return Usage();
    } else {
      words.push_back(a);
    }
  }
  // DIR alone, or DIR and NAME for --add-conference. The count is tested first, so words[0] exists
  // by the time it is tested for being empty.
  if (words.size() != (mode == Mode::AddConference ? 2u : 1u) || words[0].empty()) return Usage();
  const std::string& dir = words[0];

  try {
    if (mode != Mode::Node) {
      if (!IsSampleNode(dir)) return Fail(dir + " holds no node written by satchel-mkbbs");
      // canonical throws on a path that does not exist, so it comes after the node check.
      const std::string root = fs::canonical(dir).string();
      if (mode == Mode::Caller) {
        // The last argument keeps what the door wrote into USERS.SYS; WriteSampleNode passes false
        // here and starts afresh.
        satchel::sample::WriteSampleCaller(root, options, true);
        std::printf("%s: PCBOARD.SYS and USERS.SYS written for the next call\n", root.c_str());
      } else {
        const int number = satchel::sample::AddSampleConference(root, words[1]);
        std::printf("%s: conference %d %s added\n", root.c_str(), number, words[1].c_str());
      }
      return 0;
    }
    std::error_code ec;
    // A missing DIR and an empty directory pass. A directory with entries, or a plain file of that
    // name, needs --force.
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)) && !force)
      return Fail(dir + " is not empty; it may hold a node you changed (--force writes the sample over it)", 2);
    fs::create_directories(dir);
    // The directory must exist before canonical can resolve it. The absolute path matters for the
    // printed command, which changes directory before it uses the path again.
    std::string root = fs::canonical(dir).string();
    satchel::sample::WriteSampleNode(root, options);
    std::printf("SATCHEL_DRIVE_C=%s\n", root.c_str());
    // The door takes its menus from the directory it starts in. A local
    // session uses no line: the terminal is the sysop's console.
    std::printf("cd '%s/DOORS/SATCHEL' && SATCHEL_DRIVE_C='%s' %ssatchel '%s'\n", root.c_str(), root.c_str(),
                options.Local ? "SATCHEL_CONSOLE=/dev/tty SATCHEL_LINK=/dev/null " : "",
                satchel::sample::kConfigPath);
  } catch (const std::exception& e) {
    // Errors thrown by the writers, such as a conference name already in use, end here as one line
    // on stderr and status 1.
    return Fail(e.what());
  }
  return 0;
}
