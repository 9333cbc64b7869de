// --help, --version and --check, and the texts they print.
#include "session/command_options.h"

#include "platform/local_console.h"
#include "session/run_state.h"

namespace satchel {

// The first word alone decides the action. Words after --help or --version are ignored, while
// --check counts its own and the door run joins them all.
CommandOptions ParseCommandOptions(const std::vector<std::string>& args) {
  CommandOptions o;
  // The defaults stand: Usage with an empty error, which is how a missing configuration path is
  // told from a wrong option.
  if (args.empty() || args[0].empty()) return o;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    o.action = CommandAction::Help;
  } else if (first == "--version" || first == "-V") {
    o.action = CommandAction::Version;
  } else if (first == "--check") {
    // Both error branches leave action at Usage, so a caller must look at the action before it
    // uses argument. An empty path counts as missing.
    if (args.size() < 2 || args[1].empty()) {
      o.error = "--check needs the door configuration file";
    } else if (args.size() > 2) {
      // Names the first surplus word: "--check a b c" complains about b.
      o.error = "--check takes one configuration file, not " + args[2];
    } else {
      o.action = CommandAction::Check;
      o.argument = args[1];
    }
  } else if (first.size() > 1 && first[0] == '-') {
    // Never a configuration path: a mistyped option would be read as one.
    o.error = "unknown option " + first;
  } else {
    // A lone "-" also arrives here and is taken as a path, since the option test above asks for
    // more than one character.
    o.action = CommandAction::RunDoor;
    o.argument = first;
    // One space goes between words whatever the shell was given, so the words A and B become "A
    // B"; spaces inside a quoted word are kept.
    for (std::size_t i = 1; i < args.size(); ++i) o.argument += " " + args[i];
  }
  return o;
}

std::string UsageText() {
  // HelpText begins with these same lines, so a change to the synopsis shows in both texts.
  return "usage: satchel CONFIGPATH\n"
         "       satchel --check CONFIGPATH\n"
         "       satchel --help | --version\n";
}

std::string HelpText() {
  // The options and defaults below are plain text, tied to nothing in the code. A change to
  // ParseCommandOptions or to a setting's default has to be repeated here by hand.
  return UsageText() +
         "\n"
         "Satchel is a QWK offline-mail door. The BBS starts it for one caller on one\n"
         "node with the door configuration file CONFIGPATH (a DOS path on a mapped\n"
         "drive, or a Linux path).\n"
         "\n"
         "Options:\n"
         "  --check CONFIGPATH  read every file and program a session needs, change\n"
         "                      and lock nothing, and print one line per problem\n"
         "  -h, --help          this text\n"
         "  -V, --version       the version and the build it came from\n"
         "\n"
         "Settings (environment variables):\n"
         "  SATCHEL_LINK          the caller's line: stdio (default), fd:N, or a\n"
         "                        serial device such as /dev/ttyS0\n"
         "  SATCHEL_CONSOLE       the sysop's screen: auto (default), none, or a\n"
         "                        terminal device\n"
         "  SATCHEL_DRIVE_C       the directory a DOS drive letter stands for (any\n"
         "                        letter A-Z); unset: paths on that drive are errors\n"
         "  SATCHEL_SCREEN_DUMP   a file that receives the local screen at the end\n"
         "  SATCHEL_UNPACK_LIMIT  the most bytes a reply packet may unpack to\n"
         "                        (default 64 MB)\n"
         "  SATCHEL_CLOCK_START   for tests: the time hh:mm:ss the door's clock\n"
         "                        starts at (default: the system's)\n"
         "  SATCHEL_KEYBOARD_TIMEOUT  for tests: the keyboard timeout, 9 to 180\n"
         "                        seconds (default 180)\n"
         "  SATCHEL_FINGERPRINT_DAYS  days a stored reply's fingerprint is kept\n"
         "                        (default 90; 0 keeps none)\n"
         "  COMSPEC               the sysop's shell for F5 (default $SHELL, /bin/sh)\n"
         "  DSZLOG                the transfer driver's log, deleted at logoff\n"
         "\n"
         "Exit status:\n"
         "  0  the session ended; --check: the node is ready\n"
         "  1  a file the door needs is missing or malformed (the message names it),\n"
         "     or the door stopped on an error; --check: the node has problems\n"
         "  2  the caller's line could not be used (the caller is still on the BBS),\n"
         "     or the command line was wrong\n"
         "\n"
         "Messages for the sysop go to the local screen, to standard error unless\n"
         "that is the caller's line, and to the error log SATCHEL.ERR in the\n"
         "directory the door starts in. See satchel(1) and satchel.cfg(5).\n";
}

std::string VersionText(const std::string& build_describe) {
  // A default-constructed state is enough to read the version from, so this works with no session
  // set up.
  RunState run;
  std::string version;
  // The version is held in CP437, one byte a character, and is converted byte by byte. The cast
  // matters where char is signed: a byte from 0x80 up would otherwise be negative.
  for (char c : run.ProgramVersion) version += platform::Cp437ToUtf8(static_cast<std::uint8_t>(c));
  // An empty describe text still gives a complete second line, "build unknown".
  return "satchel " + version + "\nbuild " + (build_describe.empty() ? "unknown" : build_describe) + "\n";
}

}  // namespace satchel
