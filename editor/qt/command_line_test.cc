/*
 * Checks the parser and the filter for Qt's options with tables of argument lists, then the help
 * and usage texts with a few properties each. The first table calls ParseCommandLine directly; the
 * second passes each list through WithoutQtOptions and parses the result, so it also shows that
 * the two fit together. The text tests look for key parts only, which leaves the wording free to
 * change.
 */
#include "editor/qt/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, NoArgumentOrOnePath) {
  using Action = CommandLine::Action;
  struct Case {
    // Includes the program's name, which ParseCommandLine drops without looking at it.
    QStringList arguments;
    Action action;
    std::optional<QString> path;
  };
  // The rows contrast one word in several places: "--help" alone is Help, after "--" it is a path,
  // and with a file beside it the line is Invalid.
  const Case cases[] = {
      {{"hardpoint-editor"}, Action::Open, std::nullopt},
      {{"hardpoint-editor", "ship.iff"}, Action::Open, "ship.iff"},
      {{"hardpoint-editor", "/abs/dir with space/ship.iff"},
       Action::Open,
       "/abs/dir with space/ship.iff"},
      {{"hardpoint-editor", "--", "-odd.iff"}, Action::Open, "-odd.iff"},
      {{"hardpoint-editor", "--"}, Action::Open, std::nullopt},
      {{"hardpoint-editor", "--help"}, Action::Help, std::nullopt},
      {{"hardpoint-editor", "-h"}, Action::Help, std::nullopt},
      {{"hardpoint-editor", "--version"}, Action::Version, std::nullopt},
      // A file of that name goes after "--".
      {{"hardpoint-editor", "--", "--help"}, Action::Open, "--help"},
      {{"hardpoint-editor", "--help", "a.iff"}, Action::Invalid, std::nullopt},
      {{"hardpoint-editor", "--version", "x"}, Action::Invalid, std::nullopt},
      {{"hardpoint-editor", "a.iff", "b.iff"}, Action::Invalid, std::nullopt},
      {{"hardpoint-editor", "-x"}, Action::Invalid, std::nullopt},
      {{"hardpoint-editor", ""}, Action::Invalid, std::nullopt},
      {{"hardpoint-editor", "--", "a.iff", "b.iff"}, Action::Invalid, std::nullopt},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace tells which row failed.
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine got = ParseCommandLine(c.arguments);
    // As ints, the actions print as plain numbers when they differ.
    EXPECT_EQ(int(got.action), int(c.action));
    // Compared for each action, so Help, Version and Invalid must also come without a path.
    EXPECT_EQ(got.path, c.path);
  }
}

// Before Qt starts, its own options are set aside, so that what is left is
// judged as the editor's command line without a display.
TEST(CommandLineTest, QtOptionsAreSetAsideBeforeTheCommandLineIsJudged) {
  using Action = CommandLine::Action;
  struct Case {
    QStringList arguments;
    QStringList rest;
    Action action;
  };
  // In the "-widgetcount" row only the option goes, which leaves two files and so Invalid. Were
  // "a.iff" swallowed as its value, one file would remain and the action would be Open. The last
  // row has an option whose value is missing: it is dropped and the line still opens.
  const Case cases[] = {
      {{"hardpoint-editor", "--bogus"}, {"hardpoint-editor", "--bogus"}, Action::Invalid},
      {{"hardpoint-editor", "-bogus", "ship.iff"},
       {"hardpoint-editor", "-bogus", "ship.iff"},
       Action::Invalid},
      {{"hardpoint-editor", "-platform", "offscreen", "ship.iff"},
       {"hardpoint-editor", "ship.iff"},
       Action::Open},
      {{"hardpoint-editor", "--platform", "offscreen", "--bogus"},
       {"hardpoint-editor", "--bogus"},
       Action::Invalid},
      {{"hardpoint-editor", "-style=fusion", "-reverse", "--version"},
       {"hardpoint-editor", "--version"},
       Action::Version},
      {{"hardpoint-editor", "-display", ":9", "--help"},
       {"hardpoint-editor", "--help"},
       Action::Help},
      // An option Qt takes without a value is not one with a value.
      {{"hardpoint-editor", "-reverse=yes"}, {"hardpoint-editor", "-reverse=yes"}, Action::Invalid},
      {{"hardpoint-editor", "-widgetcount", "a.iff", "b.iff"},
       {"hardpoint-editor", "a.iff", "b.iff"},
       Action::Invalid},
      // After "--" everything is the editor's.
      {{"hardpoint-editor", "--", "-platform"},
       {"hardpoint-editor", "--", "-platform"},
       Action::Open},
      {{"hardpoint-editor", "-geometry"}, {"hardpoint-editor"}, Action::Open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const QStringList rest = WithoutQtOptions(c.arguments);
    EXPECT_EQ(rest, c.rest);
    // Parses the filtered list, not the original: "-platform offscreen ship.iff" would otherwise
    // be Invalid for its three words.
    EXPECT_EQ(int(ParseCommandLine(rest).action), int(c.action));
  }
}

TEST(CommandLineTest, HelpNamesTheOptionsTheViewKeyAndTheSettingsFile) {
  const QString help = HelpText("/usr/bin/hardpoint-editor");
  // The added newline proves that the usage line stands alone at the top of the help.
  EXPECT_TRUE(help.startsWith(UsageLine("/usr/bin/hardpoint-editor") + "\n"));
  for (const char* part : {"--help", "--version", "F2", "hardpoint-editor.conf"})
    EXPECT_TRUE(help.contains(part)) << part;
}

TEST(CommandLineTest, UsageIsOneLineNamingTheProgram) {
  const QString usage = UsageLine("/usr/bin/hardpoint-editor");
  // The directory must be gone, and the space after the name shows that nothing is attached to it.
  EXPECT_TRUE(usage.startsWith("usage: hardpoint-editor "));
  EXPECT_FALSE(usage.contains('\n'));
}

}  // namespace
