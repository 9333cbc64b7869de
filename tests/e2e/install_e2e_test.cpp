// What a sysop installs: the manual pages as man reads them, make install
// into a staging root, and the Debian package unpacked and run from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "e2e/door_session.h"
#include "support/scratch_dir.h"

namespace satchel::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Runs groff, make, dpkg-deb, lintian and the installed programs through the shell and compares
// exit status and output with what is expected. The man page test checks each page, then holds the
// printed examples against a sample node's files. The install test works in scratch directories:
// one takes a staged install, the other a package whose own satchel-mkbbs writes a node that its
// own satchel then checks. In that chain each step needs the one before it, so the steps the rest
// depends on are ASSERTs. The demo test only reads make's plan. Quoted escapes nothing, so its
// text must hold no single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

const char* const kManPages[] = {"satchel.1", "satchel-mkbbs.1", "satchel.cfg.5"};

std::string ManPage(const std::string& name) { return std::string(SATCHEL_SOURCE_DIR) + "/docs/man/" + name; }

// Every regular file under root, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& root) {
  // A set compares as a whole, so a missing file and an extra one both fail. Directories are left
  // out, so an empty one goes unnoticed.
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
  return files;
}

// The text between the first .nf/.RS and .RE after `section`, as man shows it.
std::string Example(const std::string& page, const std::string& section) {
  std::string text = ReadFile(page);
  // A heading that is not in the page makes find return npos, and substr then throws, which fails
  // the test. The match is by prefix: EXAMPLE would also stop at a heading EXAMPLES.
  text = text.substr(text.find(".SH " + section));
  // The 4 is the length of ".RS\n", so the text starts on the line after it. A .nf has to stand
  // before the .RS, or it would be taken as part of the example.
  text = text.substr(text.find(".RS\n") + 4);
  text = text.substr(0, text.find(".RE\n"));
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two roff escapes are undone, \e for a backslash and \- for a hyphen; others stay as written.
    // The length test keeps a backslash at the very end from reading past the text.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'e' || text[i + 1] == '-')) {
      // The ++i steps over the escape's letter. In "C:\eBBS" the backslash at 2 sees the e at 3,
      // one backslash is added, and the loop goes on at the B.
      shown += text[++i] == 'e' ? '\\' : '-';
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// The node's files end their lines in CR LF and the man page in LF alone, so the CRs go before the
// two are compared. The text is taken by value, so the caller's copy stays whole.
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(InstallE2e, ManPagesRenderWithoutWarningsAndShowTheSampleAsItIsWritten) {
  for (const char* page : kManPages) {
    int status = -1;
    // -ww turns on every warning and -z drops the formatted page, so with stderr joined in, the
    // output is the warnings alone and must be empty.
    const std::string warnings = RunCommand("groff -man -ww -z " + Quoted(ManPage(page)) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(warnings, "") << page;
    // -P hands -cbou to the terminal driver, which then prints no colour escapes and no overstruck
    // letters. Otherwise a bold NAME could come out with backspaces between its letters and the
    // search would miss it.
    const std::string shown = RunCommand("groff -man -Tutf8 -P-cbou " + Quoted(ManPage(page)) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << page;
    EXPECT_NE(shown.find("NAME"), std::string::npos) << page << "\n" << shown;
  }
  // The configuration file's page and the sample node agree line by line.
  SampleNode node;
  ASSERT_TRUE(node.ok());
  EXPECT_EQ(Example(ManPage("satchel.cfg.5"), "EXAMPLE"), WithoutCr(ReadFile(node.ConfigFile())));
  EXPECT_EQ(Example(ManPage("satchel.cfg.5"), "PROTOCOL LIST"),
            WithoutCr(ReadFile(node.DoorDir() + "/PROTOCOL.LST")));
}

// The suite's build is done: make takes it as it is (-o programs), since a
// rebuild under the running suite would replace programs other tests run.
TEST(InstallE2e, MakeInstallAndMakePackageInstallEveryFileAndThePackageRuns) {
  const std::string make =
      "make -s -o programs -C " + Quoted(SATCHEL_SOURCE_DIR) + " BUILD=" + Quoted(SATCHEL_BUILD_DIR);
  {
    SCOPED_TRACE("make install");
    ScratchDir stage;
    int status = -1;
    const std::string out =
        RunCommand(make + " install DESTDIR=" + Quoted(stage.path()) + " PREFIX=/opt/satchel 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // DESTDIR goes in front of PREFIX, hence opt/satchel below the stage. A file newly added to
    // the install has to be listed here too.
    EXPECT_EQ(FilesUnder(stage.path()), (std::set<std::string>{
                                            "opt/satchel/bin/satchel",
                                            "opt/satchel/bin/satchel-mkbbs",
                                            "opt/satchel/share/man/man1/satchel.1.gz",
                                            "opt/satchel/share/man/man1/satchel-mkbbs.1.gz",
                                            "opt/satchel/share/man/man5/satchel.cfg.5.gz",
                                            "opt/satchel/share/doc/satchel/docs/SYSOP.md",
                                            "opt/satchel/share/doc/satchel/README.md",
                                            "opt/satchel/share/doc/satchel/copyright",
                                            "opt/satchel/share/doc/satchel/examples/satchel.cfg",
                                            "opt/satchel/share/doc/satchel/examples/PROTOCOL.LST",
                                        }));
    SampleNode node;
    ASSERT_TRUE(node.ok());
    // Compared byte for byte, without WithoutCr: the installed examples must keep the CR LF line
    // ends of the node's files.
    EXPECT_EQ(ReadFile(stage / "opt/satchel/share/doc/satchel/examples/satchel.cfg"), ReadFile(node.ConfigFile()));
    EXPECT_EQ(ReadFile(stage / "opt/satchel/share/doc/satchel/examples/PROTOCOL.LST"),
              ReadFile(node.DoorDir() + "/PROTOCOL.LST"));
    // The pages are the source's, gzipped without a name or time in them.
    for (const char* page : kManPages) {
      // The last character of the page's name is its section: satchel.cfg.5 gives man5.
      const std::string section = std::string("man") + std::string(page).back();
      const std::string gz = stage / ("opt/satchel/share/man/" + section + "/" + page + ".gz");
      EXPECT_EQ(RunCommand("gzip -dc " + Quoted(gz)), ReadFile(ManPage(page))) << page;
      const std::string bytes = ReadFile(gz);
      // A gzip header is at least ten bytes long. A shorter file stops the test here, before bytes
      // 3 to 7 are read.
      ASSERT_GE(bytes.size(), 10u) << page;
      // Bytes 4 to 7 are the modification time, and four zeros mean none is given.
      EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << page << ": a time in the header";
      // Byte 3 holds the flags; bit 0x08 says that the original file name follows the header.
      EXPECT_EQ(static_cast<unsigned char>(bytes[3]) & 0x08, 0) << page << ": a name in the header";
    }
    // Every link of the installed README to a file of the tree reaches one.
    const std::string doc = stage / "opt/satchel/share/doc/satchel";
    const std::string readme = ReadFile(doc + "/README.md");
    for (std::size_t at = readme.find("](docs/"); at != std::string::npos; at = readme.find("](docs/", at + 1)) {
      // The 2 skips "](". For "](docs/SYSOP.md)" found at 10, the target starts at 12 and the
      // bracket is at 25, so 25 - 10 - 2 = 13 characters are taken.
      const std::string target = readme.substr(at + 2, readme.find(')', at) - at - 2);
      if (target.find("/man") != std::string::npos) continue;  // the pages are under share/man
      EXPECT_TRUE(fs::exists(doc + "/" + target)) << target;
    }
  }
  {
    SCOPED_TRACE("make package");
    ScratchDir out_dir;
    int status = -1;
    // No maintainer at all (no DEBEMAIL, no git identity): no package.
    std::string refused = RunCommand("env -u DEBEMAIL -u DEBFULLNAME " + make + " package PACKAGE_DIR=" +
                                         Quoted(out_dir.path()) + " MAINTAINER= 2>&1",
                                     &status);
    // Any failure of make gives a nonzero status, so the message is checked as well to show that
    // the maintainer was the reason.
    EXPECT_NE(status, 0);
    EXPECT_NE(refused.find("make package needs a maintainer"), std::string::npos) << refused;
    const std::string maintainer = "Pat Builder <pat@builds.example.org>";
    const std::string out = RunCommand(make + " package PACKAGE_DIR=" + Quoted(out_dir.path()) + " MAINTAINER=" +
                                           Quoted(maintainer) + " 2>&1",
                                       &status);
    ASSERT_EQ(status, 0) << out;
    // make package ran lintian, which found no error.
    EXPECT_EQ(out.find("\nE: "), std::string::npos) << out;
    // The file is found by its extension, as its name is not known beforehand. It stays empty when
    // make wrote no package, and the ASSERT below then stops the test.
    std::string deb;
    for (const auto& e : fs::directory_iterator(out_dir.path()))
      if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << out;

    const std::string depends = RunCommand("dpkg-deb -f " + Quoted(deb) + " Depends", &status);
    EXPECT_EQ(status, 0);
    // With ", " in front of both, a name matches only at the start of an entry: "unzip" does not
    // pass for "zip". What follows the name is free, so a version bound such as "libc6 (>= 2)" is
    // accepted.
    for (const char* wanted : {"zip", "unzip", "lrzsz", "libc6", "libstdc++6", "libncursesw6"})
      EXPECT_NE((", " + depends).find(std::string(", ") + wanted), std::string::npos) << wanted << ": " << depends;

    EXPECT_EQ(RunCommand("dpkg-deb -f " + Quoted(deb) + " Maintainer"), maintainer + "\n");
    const std::string lint = RunCommand("lintian --fail-on error " + Quoted(deb) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;

    const std::string root = out_dir / "root";
    // The "ok" is printed only when unpacking succeeded; everything below reads from root.
    ASSERT_EQ(RunCommand("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root) + " && echo ok"), "ok\n");
    const std::string doc = root + "/usr/share/doc/satchel/";
    EXPECT_NE(ReadFile(doc + "copyright").find("Files: *"), std::string::npos);
    const std::string changelog = RunCommand("gzip -dc " + Quoted(doc + "changelog.gz"));
    const std::string version = RunCommand("dpkg-deb -f " + Quoted(deb) + " Version");
    // The version comes with a newline, which size() - 1 cuts off: "1.0\n" gives "satchel (1.0) ".
    // Searching backwards from 0 matches only at the start of the changelog.
    EXPECT_EQ(changelog.rfind("satchel (" + version.substr(0, version.size() - 1) + ") ", 0), 0u) << changelog;
    EXPECT_NE(changelog.find(" -- " + maintainer + "  "), std::string::npos) << changelog;
    // The guide names the package this build made.
    const std::string guide = ReadFile(doc + "docs/SYSOP.md");
    EXPECT_NE(guide.find("build/" + fs::path(deb).filename().string()), std::string::npos) << deb;
    EXPECT_EQ(guide.find("<version>"), std::string::npos);
    const std::string bin = root + "/usr/bin/";
    EXPECT_TRUE(fs::exists(root + "/usr/share/man/man5/satchel.cfg.5.gz"));
    const std::string shown = RunCommand(bin + "satchel --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown.rfind("satchel v1.0", 0), 0u) << shown;

    const std::string node = out_dir / "node";
    RunCommand(bin + "satchel-mkbbs " + Quoted(node) + " >/dev/null", &status);
    ASSERT_EQ(status, 0);
    // The single quotes keep the shell from eating the backslashes of the DOS path, and
    // SATCHEL_DRIVE_C makes the new node the C: drive.
    const std::string check = RunCommand("cd " + Quoted(node + "/DOORS/SATCHEL") + " && SATCHEL_DRIVE_C=" +
                                             Quoted(node) + " " + bin +
                                             "satchel --check 'C:\\DOORS\\SATCHEL\\SATCHEL.CFG' 2>&1",
                                         &status);
    EXPECT_EQ(status, 0) << check;
    // The whole output is compared, stderr included, so a warning before the ready line fails too.
    EXPECT_EQ(check, "C:\\DOORS\\SATCHEL\\SATCHEL.CFG: the node is ready.\n");
  }
}

TEST(InstallE2e, MakeDemoBuildsOnlyTheTwoProgramsItRuns) {
  int status = -1;
  // With -n make prints the commands instead of running them, so the build directory is left as it
  // is.
  const std::string plan =
      RunCommand("make -n -C " + Quoted(SATCHEL_SOURCE_DIR) + " demo BUILD=" + Quoted(SATCHEL_BUILD_DIR) + " 2>&1",
                 &status);
  EXPECT_EQ(status, 0) << plan;
  std::size_t builds = 0;
  for (std::size_t at = plan.find("cmake --build"); at != std::string::npos; at = plan.find("cmake --build", at + 1)) {
    ++builds;
    const std::string line = plan.substr(at, plan.find('\n', at) - at);
    EXPECT_NE(line.find("--target satchel satchel-mkbbs"), std::string::npos) << line;
  }
  // The loop above checks nothing when the plan holds no build, so the count is what proves there
  // is exactly one.
  EXPECT_EQ(builds, 1u) << plan;
  EXPECT_NE(plan.find("tools/demo.sh"), std::string::npos) << plan;
}

}  // namespace
}  // namespace satchel::e2e
