// The door's command line: options before anything else, never taken as a
// configuration path; the texts of --help and --version.
#include "session/command_options.h"

#include <gtest/gtest.h>

namespace satchel {
namespace {

// Feeds argument lists to ParseCommandOptions and checks the action, argument and error that come
// back, then checks the fixed texts for help and version. Only the first word decides between an
// option and a run of the door: a later "--help" is joined into the door's argument, and a lone
// "-" counts as a configuration path. Option names are case-sensitive, and a wrong use gives the
// usage action with the reason in the error.
TEST(CommandOptions, OptionsComeFirstAndAnUnknownOneIsNeverAConfigurationPath) {
  using A = CommandAction;
  struct Case {
    std::vector<std::string> args;
    A action;
    std::string argument, error;
  } cases[] = {
      {{}, A::Usage, "", ""},
      {{""}, A::Usage, "", ""},
      {{"--help"}, A::Help, "", ""},
      {{"-h"}, A::Help, "", ""},
      {{"--version"}, A::Version, "", ""},
      {{"-V"}, A::Version, "", ""},
      {{"--check", "C:\\DOORS\\Satchel.cfg"}, A::Check, "C:\\DOORS\\Satchel.cfg", ""},
      {{"--check"}, A::Usage, "", "--check needs the door configuration file"},
      {{"--check", "a.cfg", "b.cfg"}, A::Usage, "", "--check takes one configuration file, not b.cfg"},
      {{"--HELP"}, A::Usage, "", "unknown option --HELP"},
      {{"-x", "door.cfg"}, A::Usage, "", "unknown option -x"},
      // The door's own command line, words joined as DOS gave them.
      {{"c:\\doors\\satchel.cfg"}, A::RunDoor, "c:\\doors\\satchel.cfg", ""},
      {{"/srv/bbs/Door.cfg", "/nodes", "3"}, A::RunDoor, "/srv/bbs/Door.cfg /nodes 3", ""},
      {{"door.cfg", "--help"}, A::RunDoor, "door.cfg --help", ""},
      {{"-"}, A::RunDoor, "-", ""},
  };
  for (const Case& c : cases) {
    const CommandOptions o = ParseCommandOptions(c.args);
    // An empty list has no first word to show, so it gets a label of its own.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(o.action, c.action) << shown;
    EXPECT_EQ(o.argument, c.argument) << shown;
    EXPECT_EQ(o.error, c.error) << shown;
  }
}

TEST(CommandOptions, HelpNamesEverySettingAndExitStatusAndVersionTheBuild) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the start, so the help must begin with
  // the usage text.
  EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
  for (const char* word : {"--check CONFIGPATH", "SATCHEL_LINK", "SATCHEL_CONSOLE", "SATCHEL_DRIVE_C",
                           "SATCHEL_SCREEN_DUMP", "SATCHEL_UNPACK_LIMIT", "SATCHEL_CLOCK_START", "SATCHEL_KEYBOARD_TIMEOUT", "COMSPEC", "DSZLOG", "  0  ", "  1  ",
                           "  2  ", "SATCHEL.ERR"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // Measures each line without its newline. The text has to end with a newline: otherwise find
  // gives npos and the next start wraps round to 0.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  // The literal is split after the two bytes of the sharp s, since a hex escape would swallow the
  // digits 16 that follow.
  EXPECT_EQ(VersionText("v0-3-gabc1234"), "satchel v1.0\xC3\x9F" "16\nbuild v0-3-gabc1234\n");
  EXPECT_EQ(VersionText(""), "satchel v1.0\xC3\x9F" "16\nbuild unknown\n");
}

}  // namespace
}  // namespace satchel
